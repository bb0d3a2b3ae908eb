-- 业务员进货汇总.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInOperationer', 'FrmInOperationer', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInOperationer', 'Operationer', '业务员编码', 70, 1, 1, 0, 1, ''),
    ('FrmInOperationer', 'OperationerName', '业务员', 70, 2, 1, 0, 1, ''),
    ('FrmInOperationer', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmInOperationer', 'sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmInOperationer', 'TaxSums', '税额', 75, 5, 1, 0, 1, ''),
    ('FrmInOperationer', 'BackQty', '退货数量', 70, 6, 1, 0, 1, ''),
    ('FrmInOperationer', 'BackSum', '退货金额', 80, 7, 1, 0, 1, '');
