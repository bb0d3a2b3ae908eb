-- 供应商应付款明细: a partner's statement with its running balance.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmPaySupplierDlt', 'FrmPaySupplierDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmPaySupplierDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmPaySupplierDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmPaySupplierDlt', 'OriginalNo', '原始单号', 90, 3, 1, 0, 1, ''),
    ('FrmPaySupplierDlt', 'Brief', '摘要', 120, 4, 1, 0, 1, ''),
    ('FrmPaySupplierDlt', 'GetSum', '应付增加', 90, 5, 1, 0, 1, ''),
    ('FrmPaySupplierDlt', 'PaySum', '付款减少', 90, 6, 1, 0, 1, ''),
    ('FrmPaySupplierDlt', 'Balance', '余额', 100, 7, 1, 0, 1, '');
