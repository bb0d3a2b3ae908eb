-- 其他出库查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOtherOutGoods', 'FrmOtherOutGoods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOtherOutGoods', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'TypeOut', '出库类型', 70, 3, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'GoodsId', '商品编码', 80, 4, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'GoodsName', '商品名称', 140, 5, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'Unit', '单位', 45, 6, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'StorageName', '仓库', 80, 7, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'Quantity', '数量', 70, 8, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'Price', '单价', 70, 9, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'Sums', '金额', 85, 10, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'ClerkName', '经办人', 70, 11, 1, 0, 1, ''),
    ('FrmOtherOutGoods', 'Remarks', '备注', 150, 12, 1, 0, 1, '');
