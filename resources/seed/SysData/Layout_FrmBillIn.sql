-- 进货入仓单: the purchase bill's master and line tables; the lines grid shows these columns.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillIn', 'GoodsIn', 1),
    ('FrmBillIn', 'DetailGsIn', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsIn', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsIn', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsIn', 'Supplier', '供应商', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailGsIn', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailGsIn', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailGsIn', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailGsIn', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailGsIn', 'Price', '单价', 70, 5, 1, 0, 1, ''),
    ('DetailGsIn', 'Rebate', '折扣', 50, 6, 1, 0, 1, ''),
    ('DetailGsIn', 'TaxRate', '税率', 50, 7, 1, 0, 1, ''),
    ('DetailGsIn', 'TaxSums', '税额', 70, 8, 1, 0, 1, ''),
    ('DetailGsIn', 'Sums', '金额', 80, 9, 1, 0, 1, ''),
    ('DetailGsIn', 'ReMarks', '备注', 120, 10, 1, 0, 1, ''),
    ('DetailGsIn', 'StorageNo', '仓库编码', 60, 11, 0, 0, 0, ''),
    ('DetailGsIn', 'CostPrice', '成本价', 70, 12, 0, 0, 0, ''),
    ('DetailGsIn', 'CostSum', '成本金额', 80, 13, 0, 0, 0, ''),
    ('DetailGsIn', 'OrderNo', '订单号', 90, 14, 0, 0, 0, ''),
    ('DetailGsIn', 'ItemIndex', '序号', 40, 15, 0, 0, 0, '');
