-- 业务员销售排行榜.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutOperationerList', 'FrmOutOperationerList', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutOperationerList', 'Operationer', '业务员编码', 70, 1, 1, 0, 1, ''),
    ('FrmOutOperationerList', 'OperationerName', '业务员', 70, 2, 1, 0, 1, ''),
    ('FrmOutOperationerList', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmOutOperationerList', 'Sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmOutOperationerList', 'SumRate', '金额比例%', 70, 5, 1, 0, 1, ''),
    ('FrmOutOperationerList', 'GainSum', '毛利', 85, 6, 1, 0, 1, ''),
    ('FrmOutOperationerList', 'GainRate', '毛利率%', 65, 7, 1, 0, 1, '');
