-- 销售退货查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutBack', 'FrmOutBack', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutBack', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmOutBack', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmOutBack', 'Client', '客户编码', 70, 3, 1, 0, 1, ''),
    ('FrmOutBack', 'ClientName', '客户名称', 140, 4, 1, 0, 1, ''),
    ('FrmOutBack', 'GoodsId', '商品编码', 80, 5, 1, 0, 1, ''),
    ('FrmOutBack', 'GoodsName', '商品名称', 140, 6, 1, 0, 1, ''),
    ('FrmOutBack', 'Unit', '单位', 45, 7, 1, 0, 1, ''),
    ('FrmOutBack', 'StorageNo', '仓库编码', 60, 8, 1, 0, 1, ''),
    ('FrmOutBack', 'OperationerName', '业务员', 70, 9, 1, 0, 1, ''),
    ('FrmOutBack', 'Quantity', '数量', 70, 10, 1, 0, 1, ''),
    ('FrmOutBack', 'Price', '单价', 70, 11, 1, 0, 1, ''),
    ('FrmOutBack', 'Rebate', '折扣', 50, 12, 1, 0, 1, ''),
    ('FrmOutBack', 'Sums', '金额', 85, 13, 1, 0, 1, ''),
    ('FrmOutBack', 'TaxSums', '税额', 75, 14, 1, 0, 1, '');
