-- 客户销售汇总.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutClient', 'FrmOutClient', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutClient', 'Client', '客户编码', 70, 1, 1, 0, 1, ''),
    ('FrmOutClient', 'ClientName', '客户名称', 140, 2, 1, 0, 1, ''),
    ('FrmOutClient', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmOutClient', 'sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmOutClient', 'TaxSums', '税额', 75, 5, 1, 0, 1, ''),
    ('FrmOutClient', 'BackQty', '退货数量', 70, 6, 1, 0, 1, ''),
    ('FrmOutClient', 'BackSum', '退货金额', 80, 7, 1, 0, 1, '');
