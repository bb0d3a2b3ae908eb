-- 商品销售明细.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutGoodsDlt', 'FrmOutGoodsDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutGoodsDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'Client', '客户编码', 70, 3, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'ClientName', '客户名称', 140, 4, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'GoodsId', '商品编码', 80, 5, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'GoodsName', '商品名称', 140, 6, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'Unit', '单位', 45, 7, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'StorageName', '仓库', 80, 8, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'OperationerName', '业务员', 70, 9, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'Quantity', '数量', 70, 10, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'Price', '单价', 70, 11, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'Sums', '金额', 85, 12, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'TaxSums', '税额', 75, 13, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'BackQty', '退货数量', 70, 14, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'BackSum', '退货金额', 80, 15, 1, 0, 1, ''),
    ('FrmOutGoodsDlt', 'Remarks', '备注', 150, 16, 1, 0, 1, '');
