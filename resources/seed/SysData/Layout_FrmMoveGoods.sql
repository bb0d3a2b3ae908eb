-- 商品调拨查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMoveGoods', 'FrmMoveGoods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmMoveGoods', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmMoveGoods', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmMoveGoods', 'GoodsId', '商品编码', 80, 3, 1, 0, 1, ''),
    ('FrmMoveGoods', 'GoodsName', '商品名称', 140, 4, 1, 0, 1, ''),
    ('FrmMoveGoods', 'Unit', '单位', 45, 5, 1, 0, 1, ''),
    ('FrmMoveGoods', 'StorageName1', '转出仓', 80, 6, 1, 0, 1, ''),
    ('FrmMoveGoods', 'StorageName2', '转入仓', 80, 7, 1, 0, 1, ''),
    ('FrmMoveGoods', 'Quantity', '数量', 70, 8, 1, 0, 1, ''),
    ('FrmMoveGoods', 'Price', '单价', 70, 9, 1, 0, 1, ''),
    ('FrmMoveGoods', 'Sums', '金额', 85, 10, 1, 0, 1, ''),
    ('FrmMoveGoods', 'ClerkName', '经办人', 70, 11, 1, 0, 1, ''),
    ('FrmMoveGoods', 'Remarks', '备注', 150, 12, 1, 0, 1, '');
