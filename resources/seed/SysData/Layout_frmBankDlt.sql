-- 现金银行日记帐: the day book of a cash or bank account.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('frmBankDlt', 'TmpGetDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('TmpGetDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('TmpGetDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('TmpGetDlt', 'OriginalNo', '原始单号', 90, 3, 1, 0, 1, ''),
    ('TmpGetDlt', 'Brief', '摘要', 220, 4, 1, 0, 1, ''),
    ('TmpGetDlt', 'GetSum', '收入', 90, 5, 1, 0, 1, ''),
    ('TmpGetDlt', 'PaySum', '支出', 90, 6, 1, 0, 1, ''),
    ('TmpGetDlt', 'Balance', '余额', 100, 7, 1, 0, 1, '');
