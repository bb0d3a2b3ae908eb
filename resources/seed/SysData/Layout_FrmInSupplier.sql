-- 供应商进货汇总.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInSupplier', 'FrmInSupplier', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInSupplier', 'Supplier', '供应商编码', 70, 1, 1, 0, 1, ''),
    ('FrmInSupplier', 'SupplierName', '供应商名称', 140, 2, 1, 0, 1, ''),
    ('FrmInSupplier', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmInSupplier', 'sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmInSupplier', 'TaxSums', '税额', 75, 5, 1, 0, 1, ''),
    ('FrmInSupplier', 'BackQty', '退货数量', 70, 6, 1, 0, 1, ''),
    ('FrmInSupplier', 'BackSum', '退货金额', 80, 7, 1, 0, 1, '');
