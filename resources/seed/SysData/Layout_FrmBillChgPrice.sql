-- 调价单 (cost re-pricing): master and line tables.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmBillChgPrice', 'GoodsChgPrice', 1),
    ('FrmBillChgPrice', 'DetailChgPrice', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsChgPrice', 'BillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('DetailChgPrice', 'GoodsId', '商品编码', 90, 1, 1, 0, 1, ''),
    ('DetailChgPrice', 'GoodsName', '商品名称及规格', 170, 2, 1, 0, 1, ''),
    ('DetailChgPrice', 'Unit', '单位', 40, 3, 1, 0, 1, ''),
    ('DetailChgPrice', 'Quantity', '数量', 70, 4, 1, 0, 1, ''),
    ('DetailChgPrice', 'Price', '新成本价', 70, 5, 1, 0, 1, ''),
    ('DetailChgPrice', 'Sums', '金额', 80, 6, 1, 0, 1, ''),
    ('DetailChgPrice', 'RepricedQty', '实调数量', 70, 7, 1, 0, 1, ''),
    ('DetailChgPrice', 'CostSum', '实调金额', 80, 8, 1, 0, 1, ''),
    ('DetailChgPrice', 'ReMarks', '备注', 120, 9, 1, 0, 1, ''),
    ('DetailChgPrice', 'CostPrice', '原成本价', 70, 10, 0, 0, 0, ''),
    ('DetailChgPrice', 'StorageNo', '仓库编码', 60, 11, 0, 0, 0, ''),
    ('DetailChgPrice', 'ItemIndex', '序号', 40, 12, 0, 0, 0, '');
