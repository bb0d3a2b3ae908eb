-- 销售退货单: the sales return's master and line tables; the lines grid shows these columns.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillOutT', 'GoodsOutT', 1),
    ('FrmBillOutT', 'DetailGsOutT', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsOutT', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsOutT', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsOutT', 'Client', '客户', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailGsOutT', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailGsOutT', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailGsOutT', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailGsOutT', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailGsOutT', 'Price', '单价', 70, 5, 1, 0, 1, ''),
    ('DetailGsOutT', 'Rebate', '折扣', 50, 6, 1, 0, 1, ''),
    ('DetailGsOutT', 'TaxRate', '税率', 50, 7, 1, 0, 1, ''),
    ('DetailGsOutT', 'TaxSums', '税额', 70, 8, 1, 0, 1, ''),
    ('DetailGsOutT', 'Sums', '金额', 80, 9, 1, 0, 1, ''),
    ('DetailGsOutT', 'ReMarks', '备注', 120, 10, 1, 0, 1, ''),
    ('DetailGsOutT', 'StorageNo', '仓库编码', 60, 11, 0, 0, 0, ''),
    ('DetailGsOutT', 'CostPrice', '成本价', 70, 12, 0, 0, 0, ''),
    ('DetailGsOutT', 'CostSum', '成本金额', 80, 13, 0, 0, 0, ''),
    ('DetailGsOutT', 'OldBillNo', '销售单号', 90, 14, 0, 0, 0, ''),
    ('DetailGsOutT', 'ItemIndex', '序号', 40, 15, 0, 0, 0, '');
