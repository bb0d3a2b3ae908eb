-- 进销存汇总帐.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStockTotal', 'QryStockTotal', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryStockTotal', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('QryStockTotal', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('QryStockTotal', 'Unit', '单位', 45, 3, 1, 0, 1, ''),
    ('QryStockTotal', 'FirstQty', '期初_数量', 70, 4, 1, 0, 1, ''),
    ('QryStockTotal', 'FirstSum', '期初_金额', 85, 5, 1, 0, 1, ''),
    ('QryStockTotal', 'InQty', '入库_数量', 70, 6, 1, 0, 1, ''),
    ('QryStockTotal', 'InSum', '入库_金额', 85, 7, 1, 0, 1, ''),
    ('QryStockTotal', 'OutQty', '出库_数量', 70, 8, 1, 0, 1, ''),
    ('QryStockTotal', 'OutSum', '出库_金额', 85, 9, 1, 0, 1, ''),
    ('QryStockTotal', 'StkQty', '结存_数量', 70, 10, 1, 0, 1, ''),
    ('QryStockTotal', 'StkSum', '结存_金额', 85, 11, 1, 0, 1, '');
