-- 商品进货汇总.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInGoods', 'FrmInGoods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInGoods', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('FrmInGoods', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('FrmInGoods', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmInGoods', 'sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmInGoods', 'TaxSums', '税额', 75, 5, 1, 0, 1, ''),
    ('FrmInGoods', 'BackQty', '退货数量', 70, 6, 1, 0, 1, ''),
    ('FrmInGoods', 'BackSum', '退货金额', 80, 7, 1, 0, 1, '');
