-- 客户销售毛利.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutClientGain', 'FrmOutClientGain', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutClientGain', 'Client', '客户编码', 70, 1, 1, 0, 1, ''),
    ('FrmOutClientGain', 'ClientName', '客户名称', 140, 2, 1, 0, 1, ''),
    ('FrmOutClientGain', 'Quantity', '数量', 70, 3, 1, 0, 1, ''),
    ('FrmOutClientGain', 'sums', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmOutClientGain', 'BackQty', '退货数量', 70, 5, 1, 0, 1, ''),
    ('FrmOutClientGain', 'BackSum', '退货金额', 80, 6, 1, 0, 1, ''),
    ('FrmOutClientGain', 'CostSum', '成本金额', 85, 7, 1, 0, 1, ''),
    ('FrmOutClientGain', 'GainSum', '毛利', 85, 8, 1, 0, 1, ''),
    ('FrmOutClientGain', 'GainRate', '毛利率%', 65, 9, 1, 0, 1, '');
