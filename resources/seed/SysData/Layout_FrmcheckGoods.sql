-- 盘点盈亏查询.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmcheckGoods', 'QryCheckGoods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryCheckGoods', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('QryCheckGoods', 'BillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('QryCheckGoods', 'GoodsId', '商品编码', 80, 3, 1, 0, 1, ''),
    ('QryCheckGoods', 'GoodsName', '商品名称', 140, 4, 1, 0, 1, ''),
    ('QryCheckGoods', 'Unit', '单位', 45, 5, 1, 0, 1, ''),
    ('QryCheckGoods', 'StorageName', '仓库', 80, 6, 1, 0, 1, ''),
    ('QryCheckGoods', 'Quantity1', '帐面数量', 70, 7, 1, 0, 1, ''),
    ('QryCheckGoods', 'Quantity2', '实盘数量', 70, 8, 1, 0, 1, ''),
    ('QryCheckGoods', 'Quantity', '数量', 70, 9, 1, 0, 1, ''),
    ('QryCheckGoods', 'Price', '单价', 70, 10, 1, 0, 1, ''),
    ('QryCheckGoods', 'Sums', '金额', 85, 11, 1, 0, 1, ''),
    ('QryCheckGoods', 'Operator', '操作员', 70, 12, 1, 0, 1, ''),
    ('QryCheckGoods', 'Remarks', '备注', 150, 13, 1, 0, 1, '');
