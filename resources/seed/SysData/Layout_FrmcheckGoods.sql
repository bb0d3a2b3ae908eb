-- 盘点盈亏查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmcheckGoods', 'FrmcheckGoods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmcheckGoods', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmcheckGoods', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmcheckGoods', 'GoodsId', '商品编码', 80, 3, 1, 0, 1, ''),
    ('FrmcheckGoods', 'GoodsName', '商品名称', 140, 4, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Unit', '单位', 45, 5, 1, 0, 1, ''),
    ('FrmcheckGoods', 'StorageName', '仓库', 80, 6, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Quantity1', '帐面数量', 70, 7, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Quantity2', '实盘数量', 70, 8, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Quantity', '数量', 70, 9, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Price', '单价', 70, 10, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Sums', '金额', 85, 11, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Operator', '操作员', 70, 12, 1, 0, 1, ''),
    ('FrmcheckGoods', 'Remarks', '备注', 150, 13, 1, 0, 1, '');
