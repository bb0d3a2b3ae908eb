-- 供应商流水帐.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmSupplierAcct', 'FrmSupplierAcct', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmSupplierAcct', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmSupplierAcct', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmSupplierAcct', 'Supplier', '供应商编码', 70, 3, 1, 0, 1, ''),
    ('FrmSupplierAcct', 'SupplierName', '供应商名称', 140, 4, 1, 0, 1, ''),
    ('FrmSupplierAcct', 'Optype', '业务类型', 80, 5, 1, 0, 1, ''),
    ('FrmSupplierAcct', 'TotalSum', '金额', 90, 6, 1, 0, 1, '');
