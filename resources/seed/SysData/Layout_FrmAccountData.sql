-- 期初现金银行: the accounts' opening balances.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmAccountData', 'FirstAccount', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FirstAccount', 'Id', '帐户名称', 200, 1, 1, 1, 1, 'Edit'),
    ('FirstAccount', 'BalanceSum', '金额', 120, 2, 1, 0, 1, 'Edit');
