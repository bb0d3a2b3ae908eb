-- 进销存明细帐: the stock ledger of goods items.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStockDlt', 'TempStockDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('TempStockDlt', 'OpType', '业务类型', 150, 1, 1, 0, 1, ''),
    ('TempStockDlt', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('TempStockDlt', 'BillNo', '单号', 95, 3, 1, 0, 1, ''),
    ('TempStockDlt', 'InQty', '入库_数量', 70, 4, 1, 0, 1, ''),
    ('TempStockDlt', 'InSum', '入库_金额', 80, 5, 1, 0, 1, ''),
    ('TempStockDlt', 'OutQty', '出库_数量', 70, 6, 1, 0, 1, ''),
    ('TempStockDlt', 'OutSum', '出库_金额', 80, 7, 1, 0, 1, ''),
    ('TempStockDlt', 'StkQty', '结存_数量', 70, 8, 1, 0, 1, ''),
    ('TempStockDlt', 'StkSum', '结存_金额', 80, 9, 1, 0, 1, ''),
    ('TempStockDlt', 'GoodsId', '商品编码', 80, 10, 0, 0, 1, ''),
    ('TempStockDlt', 'GoodsName', '商品名称', 120, 11, 0, 0, 1, ''),
    ('TempStockDlt', 'StorageName', '仓库', 80, 12, 0, 0, 1, '');
