-- 实时库存明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStock', 'QryStock', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryStock', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('QryStock', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('QryStock', 'Unit', '单位', 45, 3, 1, 0, 1, ''),
    ('QryStock', 'StorageName', '仓库', 80, 4, 1, 0, 1, ''),
    ('QryStock', 'Quantity', '数量', 70, 5, 1, 0, 1, ''),
    ('QryStock', 'CostPrice', '成本价', 70, 6, 1, 0, 1, ''),
    ('QryStock', 'CostSum', '成本金额', 85, 7, 1, 0, 1, ''),
    ('QryStock', 'Factory', '生产厂家', 100, 8, 1, 0, 1, ''),
    ('QryStock', 'Package', '包装', 60, 9, 1, 0, 1, ''),
    ('QryStock', 'Positions', '货位', 60, 10, 1, 0, 1, ''),
    ('QryStock', 'SupplierName', '供应商', 100, 11, 1, 0, 1, '');
