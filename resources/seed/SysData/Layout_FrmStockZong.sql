-- 实时库存汇总(商品).
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStockZong', 'QryStockZong', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryStockZong', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('QryStockZong', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('QryStockZong', 'Unit', '单位', 45, 3, 1, 0, 1, ''),
    ('QryStockZong', 'Factory', '生产厂家', 100, 4, 1, 0, 1, ''),
    ('QryStockZong', 'supplier', '供应商编码', 70, 5, 1, 0, 1, ''),
    ('QryStockZong', 'Quantity', '数量', 70, 6, 1, 0, 1, ''),
    ('QryStockZong', 'Sums', '成本金额', 85, 7, 1, 0, 1, '');
