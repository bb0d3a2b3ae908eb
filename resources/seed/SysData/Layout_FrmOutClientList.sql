-- 客户销售排行榜.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutClientList', 'FrmOutClientList', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutClientList', 'Client', '客户编码', 70, 1, 1, 0, 1, ''),
    ('FrmOutClientList', 'ClientName', '客户名称', 140, 2, 1, 0, 1, ''),
    ('FrmOutClientList', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmOutClientList', 'Sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmOutClientList', 'SumRate', '金额比例%', 70, 5, 1, 0, 1, ''),
    ('FrmOutClientList', 'GainSum', '毛利', 85, 6, 1, 0, 1, ''),
    ('FrmOutClientList', 'GainRate', '毛利率%', 65, 7, 1, 0, 1, '');
