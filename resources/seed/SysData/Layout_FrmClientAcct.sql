-- 客户流水账.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmClientAcct', 'FrmClientAcct', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmClientAcct', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmClientAcct', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmClientAcct', 'Client', '客户编码', 70, 3, 1, 0, 1, ''),
    ('FrmClientAcct', 'ClientName', '客户名称', 140, 4, 1, 0, 1, ''),
    ('FrmClientAcct', 'Optype', '业务类型', 80, 5, 1, 0, 1, ''),
    ('FrmClientAcct', 'TotalSum', '金额', 90, 6, 1, 0, 1, '');
