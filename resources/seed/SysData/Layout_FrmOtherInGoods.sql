-- 其他入库查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOtherInGoods', 'FrmOtherInGoods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOtherInGoods', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'TypeIn', '入库类型', 70, 3, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'GoodsId', '商品编码', 80, 4, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'GoodsName', '商品名称', 140, 5, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'Unit', '单位', 45, 6, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'StorageName', '仓库', 80, 7, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'Quantity', '数量', 70, 8, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'Price', '单价', 70, 9, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'Sums', '金额', 85, 10, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'ClerkName', '经办人', 70, 11, 1, 0, 1, ''),
    ('FrmOtherInGoods', 'Remarks', '备注', 150, 12, 1, 0, 1, '');
