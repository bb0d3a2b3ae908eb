-- 商品销售汇总.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutGoods', 'FrmOutGoods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutGoods', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('FrmOutGoods', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('FrmOutGoods', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmOutGoods', 'sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmOutGoods', 'TaxSums', '税额', 75, 5, 1, 0, 1, ''),
    ('FrmOutGoods', 'BackQty', '退货数量', 70, 6, 1, 0, 1, ''),
    ('FrmOutGoods', 'BackSum', '退货金额', 80, 7, 1, 0, 1, '');
