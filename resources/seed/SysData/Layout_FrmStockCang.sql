-- 实时库存金额(仓库).
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStockCang', 'QryStockCang', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryStockCang', 'StorageNo', '仓库编码', 60, 1, 1, 0, 1, ''),
    ('QryStockCang', 'StorageName', '仓库', 80, 2, 1, 0, 1, ''),
    ('QryStockCang', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('QryStockCang', 'Sums', '成本金额', 85, 4, 1, 0, 1, '');
