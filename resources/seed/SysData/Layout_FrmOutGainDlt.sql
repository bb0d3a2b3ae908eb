-- 销售毛利明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutGainDlt', 'FrmOutGainDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutGainDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'ClientName', '客户名称', 140, 3, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'GoodsId', '商品编码', 80, 4, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'GoodsName', '商品名称', 140, 5, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'Unit', '单位', 45, 6, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'StorageName', '仓库', 80, 7, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'OperationerName', '业务员', 70, 8, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'Quantity', '数量', 70, 9, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'Sums', '金额', 85, 10, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'BackQty', '退货数量', 70, 11, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'BackSum', '退货金额', 80, 12, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'CostSum', '成本金额', 85, 13, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'GainSum', '毛利', 85, 14, 1, 0, 1, ''),
    ('FrmOutGainDlt', 'GainRate', '毛利率%', 65, 15, 1, 0, 1, '');
