-- 供应商进货明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInSupplierDlt', 'FrmInSupplierDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInSupplierDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'Supplier', '供应商编码', 70, 3, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'SupplierName', '供应商名称', 140, 4, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'GoodsId', '商品编码', 80, 5, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'GoodsName', '商品名称', 140, 6, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'Unit', '单位', 45, 7, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'StorageName', '仓库', 80, 8, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'OperationerName', '业务员', 70, 9, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'Quantity', '数量', 70, 10, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'Price', '单价', 70, 11, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'Sums', '金额', 85, 12, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'TaxSums', '税额', 75, 13, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'BackQty', '退货数量', 70, 14, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'BackSum', '退货金额', 80, 15, 1, 0, 1, ''),
    ('FrmInSupplierDlt', 'Remarks', '备注', 150, 16, 1, 0, 1, '');
