-- 现金银行余额.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOtherAccount', 'FrmOtherAccount', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOtherAccount', 'Id', '帐户名称', 140, 1, 1, 0, 1, ''),
    ('FrmOtherAccount', 'BalanceSum', '余额', 100, 2, 1, 0, 1, '');
