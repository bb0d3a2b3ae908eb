-- 业务员进货明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInOperationerDlt', 'FrmInOperationerDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInOperationerDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'Supplier', '供应商编码', 70, 3, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'SupplierName', '供应商名称', 140, 4, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'GoodsId', '商品编码', 80, 5, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'GoodsName', '商品名称', 140, 6, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'Unit', '单位', 45, 7, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'StorageName', '仓库', 80, 8, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'OperationerName', '业务员', 70, 9, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'Quantity', '数量', 70, 10, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'Price', '单价', 70, 11, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'Sums', '金额', 85, 12, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'TaxSums', '税额', 75, 13, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'BackQty', '退货数量', 70, 14, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'BackSum', '退货金额', 80, 15, 1, 0, 1, ''),
    ('FrmInOperationerDlt', 'Remarks', '备注', 150, 16, 1, 0, 1, '');
