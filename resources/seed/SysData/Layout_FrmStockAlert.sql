-- 库存报警.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStockAlert', 'FrmStockAlert', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmStockAlert', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('FrmStockAlert', 'Name', '商品名称', 140, 2, 1, 0, 1, ''),
    ('FrmStockAlert', 'Unit', '单位', 45, 3, 1, 0, 1, ''),
    ('FrmStockAlert', 'Name1', '仓库', 80, 4, 1, 0, 1, ''),
    ('FrmStockAlert', 'Quantity', '数量', 70, 5, 1, 0, 1, ''),
    ('FrmStockAlert', 'MaxQuantity', '最高库存', 70, 6, 1, 0, 1, ''),
    ('FrmStockAlert', 'MinQuantity', '最低库存', 70, 7, 1, 0, 1, ''),
    ('FrmStockAlert', 'Flag1', '超', 30, 8, 1, 0, 1, ''),
    ('FrmStockAlert', 'Flag2', '缺', 30, 9, 1, 0, 1, '');
