-- 进货退货查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInBack', 'FrmInBack', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInBack', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmInBack', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmInBack', 'Supplier', '供应商编码', 70, 3, 1, 0, 1, ''),
    ('FrmInBack', 'SupplierName', '供应商名称', 140, 4, 1, 0, 1, ''),
    ('FrmInBack', 'GoodsId', '商品编码', 80, 5, 1, 0, 1, ''),
    ('FrmInBack', 'GoodsName', '商品名称', 140, 6, 1, 0, 1, ''),
    ('FrmInBack', 'Unit', '单位', 45, 7, 1, 0, 1, ''),
    ('FrmInBack', 'StorageName', '仓库', 80, 8, 1, 0, 1, ''),
    ('FrmInBack', 'OperationerName', '业务员', 70, 9, 1, 0, 1, ''),
    ('FrmInBack', 'Operator', '操作员', 70, 10, 1, 0, 1, ''),
    ('FrmInBack', 'Quantity', '数量', 70, 11, 1, 0, 1, ''),
    ('FrmInBack', 'Price', '单价', 70, 12, 1, 0, 1, ''),
    ('FrmInBack', 'Sums', '金额', 85, 13, 1, 0, 1, ''),
    ('FrmInBack', 'TaxSums', '税额', 75, 14, 1, 0, 1, '');
