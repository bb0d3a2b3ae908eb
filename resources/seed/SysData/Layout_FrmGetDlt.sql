-- 销售收款明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmGetDlt', 'FrmGetDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmGetDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmGetDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmGetDlt', 'Client', '客户编码', 70, 3, 1, 0, 1, ''),
    ('FrmGetDlt', 'Name', '名称', 140, 4, 1, 0, 1, ''),
    ('FrmGetDlt', 'PayType', '类型', 70, 5, 1, 0, 1, ''),
    ('FrmGetDlt', 'PaySum', '金额', 90, 6, 1, 0, 1, ''),
    ('FrmGetDlt', 'BillNo', '单号', 95, 7, 1, 0, 1, ''),
    ('FrmGetDlt', 'AccountNo', '帐户', 90, 8, 1, 0, 1, '');
