-- 其他出仓单: master and line tables. Price and Sums are at cost: a user without the cost-price right sees neither.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillOtherOut', 'GoodsOtherOut', 1),
    ('FrmBillOtherOut', 'DetailOtherOut', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsOtherOut', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('DetailOtherOut', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailOtherOut', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailOtherOut', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailOtherOut', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailOtherOut', 'Price', '单价', 70, 5, 1, 0, 1, ''),
    ('DetailOtherOut', 'Sums', '金额', 80, 6, 1, 0, 1, ''),
    ('DetailOtherOut', 'ReMarks', '备注', 120, 7, 1, 0, 1, ''),
    ('DetailOtherOut', 'StorageNo', '仓库编码', 60, 8, 0, 0, 0, ''),
    ('DetailOtherOut', 'CostPrice', '成本价', 70, 9, 0, 0, 0, ''),
    ('DetailOtherOut', 'CostSum', '成本金额', 80, 10, 0, 0, 0, ''),
    ('DetailOtherOut', 'ItemIndex', '序号', 40, 11, 0, 0, 0, '');
