-- 其他入仓单: master and line tables. Price and Sums are at cost: a user without the cost-price right sees neither.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillOtherIn', 'GoodsOtherIn', 1),
    ('FrmBillOtherIn', 'DetailOtherIn', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsOtherIn', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('DetailOtherIn', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailOtherIn', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailOtherIn', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailOtherIn', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailOtherIn', 'Price', '单价', 70, 5, 1, 0, 1, ''),
    ('DetailOtherIn', 'Sums', '金额', 80, 6, 1, 0, 1, ''),
    ('DetailOtherIn', 'ReMarks', '备注', 120, 7, 1, 0, 1, ''),
    ('DetailOtherIn', 'StorageNo', '仓库编码', 60, 8, 0, 0, 0, ''),
    ('DetailOtherIn', 'CostPrice', '成本价', 70, 9, 0, 0, 0, ''),
    ('DetailOtherIn', 'CostSum', '成本金额', 80, 10, 0, 0, 0, ''),
    ('DetailOtherIn', 'ItemIndex', '序号', 40, 11, 0, 0, 0, '');
