-- 其他入库查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOtherInGoods', 'QryOtherIn', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryOtherIn', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('QryOtherIn', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('QryOtherIn', 'TypeIn', '入库类型', 70, 3, 1, 0, 1, ''),
    ('QryOtherIn', 'GoodsId', '商品编码', 80, 4, 1, 0, 1, ''),
    ('QryOtherIn', 'GoodsName', '商品名称', 140, 5, 1, 0, 1, ''),
    ('QryOtherIn', 'Unit', '单位', 45, 6, 1, 0, 1, ''),
    ('QryOtherIn', 'StorageName', '仓库', 80, 7, 1, 0, 1, ''),
    ('QryOtherIn', 'Quantity', '数量', 70, 8, 1, 0, 1, ''),
    ('QryOtherIn', 'Price', '单价', 70, 9, 1, 0, 1, ''),
    ('QryOtherIn', 'Sums', '金额', 85, 10, 1, 0, 1, ''),
    ('QryOtherIn', 'ClerkName', '经办人', 70, 11, 1, 0, 1, ''),
    ('QryOtherIn', 'Remarks', '备注', 150, 12, 1, 0, 1, '');
