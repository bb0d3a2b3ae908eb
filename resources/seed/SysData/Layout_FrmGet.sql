-- 客户应收款汇总.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmGet', 'FrmGet', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmGet', 'Client', '客户编码', 70, 1, 1, 0, 1, ''),
    ('FrmGet', 'Name', '名称', 140, 2, 1, 0, 1, ''),
    ('FrmGet', 'lastnotpay', '期初欠款', 90, 3, 1, 0, 1, ''),
    ('FrmGet', 'TotalSum', '本期应收', 90, 4, 1, 0, 1, ''),
    ('FrmGet', 'Bepay', '本期已收', 90, 5, 1, 0, 1, ''),
    ('FrmGet', 'Thisnotpay', '期末欠款', 90, 6, 1, 0, 1, '');
