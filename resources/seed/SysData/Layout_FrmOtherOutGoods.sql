-- 其他出库查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOtherOutGoods', 'QryOtherOut', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryOtherOut', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('QryOtherOut', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('QryOtherOut', 'TypeOut', '出库类型', 70, 3, 1, 0, 1, ''),
    ('QryOtherOut', 'GoodsId', '商品编码', 80, 4, 1, 0, 1, ''),
    ('QryOtherOut', 'GoodsName', '商品名称', 140, 5, 1, 0, 1, ''),
    ('QryOtherOut', 'Unit', '单位', 45, 6, 1, 0, 1, ''),
    ('QryOtherOut', 'StorageName', '仓库', 80, 7, 1, 0, 1, ''),
    ('QryOtherOut', 'Quantity', '数量', 70, 8, 1, 0, 1, ''),
    ('QryOtherOut', 'Price', '单价', 70, 9, 1, 0, 1, ''),
    ('QryOtherOut', 'Sums', '金额', 85, 10, 1, 0, 1, ''),
    ('QryOtherOut', 'ClerkName', '经办人', 70, 11, 1, 0, 1, ''),
    ('QryOtherOut', 'Remarks', '备注', 150, 12, 1, 0, 1, '');
