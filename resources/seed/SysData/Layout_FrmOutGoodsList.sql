-- 商品销售排行榜.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutGoodsList', 'FrmOutGoodsList', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutGoodsList', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('FrmOutGoodsList', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('FrmOutGoodsList', 'Unit', '单位', 45, 3, 1, 0, 1, ''),
    ('FrmOutGoodsList', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('FrmOutGoodsList', 'Sums', '金额', 85, 5, 1, 0, 1, ''),
    ('FrmOutGoodsList', 'SumRate', '金额比例%', 70, 6, 1, 0, 1, ''),
    ('FrmOutGoodsList', 'GainSum', '毛利', 85, 7, 1, 0, 1, ''),
    ('FrmOutGoodsList', 'GainRate', '毛利率%', 65, 8, 1, 0, 1, '');
