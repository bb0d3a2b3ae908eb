-- 进货付款明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmPayDlt', 'FrmPayDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmPayDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmPayDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmPayDlt', 'Supplier', '供应商编码', 70, 3, 1, 0, 1, ''),
    ('FrmPayDlt', 'Name', '名称', 140, 4, 1, 0, 1, ''),
    ('FrmPayDlt', 'PayType', '类型', 70, 5, 1, 0, 1, ''),
    ('FrmPayDlt', 'PaySum', '金额', 90, 6, 1, 0, 1, ''),
    ('FrmPayDlt', 'BillNo', '单号', 95, 7, 1, 0, 1, ''),
    ('FrmPayDlt', 'AccountNo', '帐户', 90, 8, 1, 0, 1, '');
