-- 进货退货单: the purchase return's master and line tables; the lines grid shows these columns.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillInT', 'GoodsInT', 1),
    ('FrmBillInT', 'DetailGsInT', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsInT', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsInT', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsInT', 'Supplier', '供应商', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailGsInT', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailGsInT', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailGsInT', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailGsInT', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailGsInT', 'Price', '单价', 70, 5, 1, 0, 1, ''),
    ('DetailGsInT', 'Rebate', '折扣', 50, 6, 1, 0, 1, ''),
    ('DetailGsInT', 'TaxRate', '税率', 50, 7, 1, 0, 1, ''),
    ('DetailGsInT', 'TaxSums', '税额', 70, 8, 1, 0, 1, ''),
    ('DetailGsInT', 'Sums', '金额', 80, 9, 1, 0, 1, ''),
    ('DetailGsInT', 'ReMarks', '备注', 120, 10, 1, 0, 1, ''),
    ('DetailGsInT', 'StorageNo', '仓库编码', 60, 11, 0, 0, 0, ''),
    ('DetailGsInT', 'CostPrice', '成本价', 70, 12, 0, 0, 0, ''),
    ('DetailGsInT', 'CostSum', '成本金额', 80, 13, 0, 0, 0, ''),
    ('DetailGsInT', 'OldBillNo', '进货单号', 90, 14, 0, 0, 0, ''),
    ('DetailGsInT', 'ItemIndex', '序号', 40, 15, 0, 0, 0, '');
