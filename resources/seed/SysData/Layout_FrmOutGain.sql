-- 商品销售毛利.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutGain', 'FrmOutGain', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutGain', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('FrmOutGain', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('FrmOutGain', 'Unit', '单位', 45, 3, 1, 0, 1, ''),
    ('FrmOutGain', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('FrmOutGain', 'sums', '金额', 85, 5, 1, 0, 1, ''),
    ('FrmOutGain', 'BackQty', '退货数量', 70, 6, 1, 0, 1, ''),
    ('FrmOutGain', 'BackSum', '退货金额', 80, 7, 1, 0, 1, ''),
    ('FrmOutGain', 'CostSum', '成本金额', 85, 8, 1, 0, 1, ''),
    ('FrmOutGain', 'GainSum', '毛利', 85, 9, 1, 0, 1, ''),
    ('FrmOutGain', 'GainRate', '毛利率%', 65, 10, 1, 0, 1, '');
