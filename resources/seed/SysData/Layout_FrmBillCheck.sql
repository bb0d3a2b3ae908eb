-- 盘点单: master and line tables. Price and Sums are at cost: a user without the cost-price right sees neither.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillCheck', 'GoodsCheck', 1),
    ('FrmBillCheck', 'DetailGsC', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsCheck', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('DetailGsC', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailGsC', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailGsC', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailGsC', 'Quantity1', '帐面数量', 70, 4, 1, 0, 1, ''),
    ('DetailGsC', 'Quantity2', '实盘数量', 70, 5, 1, 0, 1, ''),
    ('DetailGsC', 'Quantity', '盈亏数量', 70, 6, 1, 0, 1, ''),
    ('DetailGsC', 'Price', '成本价', 70, 7, 1, 0, 1, ''),
    ('DetailGsC', 'Sums', '盈亏金额', 80, 8, 1, 0, 1, ''),
    ('DetailGsC', 'ReMarks', '备注', 120, 9, 1, 0, 1, ''),
    ('DetailGsC', 'StorageNo', '仓库编码', 60, 10, 0, 0, 0, ''),
    ('DetailGsC', 'ItemIndex', '序号', 40, 11, 0, 0, 0, '');
