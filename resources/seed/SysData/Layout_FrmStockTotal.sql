-- 进销存汇总帐.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStockTotal', 'FrmStockTotal', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmStockTotal', 'GoodsId', '商品编码', 80, 1, 1, 0, 1, ''),
    ('FrmStockTotal', 'GoodsName', '商品名称', 140, 2, 1, 0, 1, ''),
    ('FrmStockTotal', 'Unit', '单位', 45, 3, 1, 0, 1, ''),
    ('FrmStockTotal', 'FirstQty', '期初_数量', 70, 4, 1, 0, 1, ''),
    ('FrmStockTotal', 'FirstSum', '期初_金额', 85, 5, 1, 0, 1, ''),
    ('FrmStockTotal', 'InQty', '入库_数量', 70, 6, 1, 0, 1, ''),
    ('FrmStockTotal', 'InSum', '入库_金额', 85, 7, 1, 0, 1, ''),
    ('FrmStockTotal', 'OutQty', '出库_数量', 70, 8, 1, 0, 1, ''),
    ('FrmStockTotal', 'OutSum', '出库_金额', 85, 9, 1, 0, 1, ''),
    ('FrmStockTotal', 'StkQty', '结存_数量', 70, 10, 1, 0, 1, ''),
    ('FrmStockTotal', 'StkSum', '结存_金额', 85, 11, 1, 0, 1, '');
