-- 期初库存: the list of opening-stock entries (read through QueryFirstStock).
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmFirstStock', 'QueryFirstStock', 1);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QueryFirstStock', 'Id', '序号', 40, 0, 0, 1, 0, ''),
    ('QueryFirstStock', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('QueryFirstStock', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('QueryFirstStock', 'StorageNo', '仓库编码', 60, 3, 1, 0, 1, ''),
    ('QueryFirstStock', 'StorageName', '仓库名称', 90, 4, 1, 0, 1, ''),
    ('QueryFirstStock', 'Quantity', '数量', 70, 5, 1, 0, 1, ''),
    ('QueryFirstStock', 'Price', '成本价', 70, 6, 1, 0, 1, ''),
    ('QueryFirstStock', 'Sums', '成本额', 80, 7, 1, 0, 1, ''),
    ('QueryFirstStock', 'Remark', '备注', 120, 8, 1, 0, 1, '');
