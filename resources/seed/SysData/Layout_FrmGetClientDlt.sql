-- 客户应收款明细: a partner's statement with its running balance.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmGetClientDlt', 'FrmGetClientDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmGetClientDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmGetClientDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmGetClientDlt', 'OriginalNo', '原始单号', 90, 3, 1, 0, 1, ''),
    ('FrmGetClientDlt', 'Brief', '摘要', 120, 4, 1, 0, 1, ''),
    ('FrmGetClientDlt', 'GetSum', '应收增加', 90, 5, 1, 0, 1, ''),
    ('FrmGetClientDlt', 'PaySum', '收款减少', 90, 6, 1, 0, 1, ''),
    ('FrmGetClientDlt', 'Balance', '余额', 100, 7, 1, 0, 1, '');
