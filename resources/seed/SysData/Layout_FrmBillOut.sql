-- 销售出仓单: the sales bill's master and line tables; the lines grid shows these columns.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillOut', 'GoodsOut', 1),
    ('FrmBillOut', 'DetailGsO', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsOut', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsOut', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsOut', 'Client', '客户', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailGsO', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailGsO', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailGsO', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailGsO', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailGsO', 'Price', '单价', 70, 5, 1, 0, 1, ''),
    ('DetailGsO', 'Rebate', '折扣', 50, 6, 1, 0, 1, ''),
    ('DetailGsO', 'TaxRate', '税率', 50, 7, 1, 0, 1, ''),
    ('DetailGsO', 'TaxSums', '税额', 70, 8, 1, 0, 1, ''),
    ('DetailGsO', 'Sums', '金额', 80, 9, 1, 0, 1, ''),
    ('DetailGsO', 'ReMarks', '备注', 120, 10, 1, 0, 1, ''),
    ('DetailGsO', 'StorageNo', '仓库编码', 60, 11, 0, 0, 0, ''),
    ('DetailGsO', 'CostPrice', '成本价', 70, 12, 0, 0, 0, ''),
    ('DetailGsO', 'CostSum', '成本金额', 80, 13, 0, 0, 0, ''),
    ('DetailGsO', 'OrderNo', '订单号', 90, 14, 0, 0, 0, ''),
    ('DetailGsO', 'ItemIndex', '序号', 40, 15, 0, 0, 0, '');
