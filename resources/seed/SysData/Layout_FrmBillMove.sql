-- 调拨单: master and line tables. Price and Sums are at cost: a user without the cost-price right sees neither.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillMove', 'GoodsMove', 1),
    ('FrmBillMove', 'DetailGsM', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsMove', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('DetailGsM', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailGsM', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailGsM', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailGsM', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailGsM', 'Price', '单价', 70, 5, 1, 0, 1, ''),
    ('DetailGsM', 'Sums', '金额', 80, 6, 1, 0, 1, ''),
    ('DetailGsM', 'ReMarks', '备注', 120, 7, 1, 0, 1, ''),
    ('DetailGsM', 'StorageNo1', '调出仓', 60, 8, 0, 0, 0, ''),
    ('DetailGsM', 'StorageNo2', '调入仓', 60, 9, 0, 0, 0, ''),
    ('DetailGsM', 'CostPrice', '成本价', 70, 10, 0, 0, 0, ''),
    ('DetailGsM', 'CostSum', '成本金额', 80, 11, 0, 0, 0, ''),
    ('DetailGsM', 'ItemIndex', '序号', 40, 12, 0, 0, 0, '');
