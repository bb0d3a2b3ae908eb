-- 商品进货明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInGoodsDlt', 'FrmInGoodsDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInGoodsDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'Supplier', '供应商编码', 70, 3, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'SupplierName', '供应商名称', 140, 4, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'GoodsId', '商品编码', 80, 5, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'GoodsName', '商品名称', 140, 6, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'Unit', '单位', 45, 7, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'StorageName', '仓库', 80, 8, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'OperationerName', '业务员', 70, 9, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'Quantity', '数量', 70, 10, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'Price', '单价', 70, 11, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'Sums', '金额', 85, 12, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'TaxSums', '税额', 75, 13, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'BackQty', '退货数量', 70, 14, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'BackSum', '退货金额', 80, 15, 1, 0, 1, ''),
    ('FrmInGoodsDlt', 'Remarks', '备注', 150, 16, 1, 0, 1, '');
