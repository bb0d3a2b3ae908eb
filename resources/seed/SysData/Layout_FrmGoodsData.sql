-- 商品资料: the goods list; the condition builder searches code, short code, name (from the
-- names), category (tree), place of production, supplier and bar code.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmGoodsData', 'Goods', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('Goods', 'Id', '商品编码', 90, 1, 1, 1, 1, 'Edit'),
    ('Goods', 'Id1', '商品简码', 70, 2, 1, 0, 1, 'Edit'),
    ('Goods', 'Name', '商品名称及规格', 170, 3, 1, 0, 1, 'ComboBox'),
    ('Goods', 'Unit', '计量单位', 60, 4, 1, 0, 1, ''),
    ('Goods', 'SortCode', '商品类别', 70, 5, 0, 0, 1, 'SpeedEdit'),
    ('Goods', 'SortName', '类别名称', 80, 6, 1, 0, 1, ''),
    ('Goods', 'InPrice', '进货参考价', 75, 7, 1, 0, 1, ''),
    ('Goods', 'BatchPrice', '批发参考价', 75, 8, 1, 0, 1, ''),
    ('Goods', 'SinglePrice', '零售参考价', 75, 9, 1, 0, 1, ''),
    ('Goods', 'SalePrice1', '销售参考价1', 80, 10, 0, 0, 1, ''),
    ('Goods', 'SalePrice2', '销售参考价2', 80, 11, 0, 0, 1, ''),
    ('Goods', 'MaxQuantity', '最高库存', 65, 12, 1, 0, 1, ''),
    ('Goods', 'MinQuantity', '最低库存', 65, 13, 1, 0, 1, ''),
    ('Goods', 'Factory', '产地', 90, 14, 1, 0, 1, 'Edit'),
    ('Goods', 'Package', '包装', 70, 15, 0, 0, 1, ''),
    ('Goods', 'Positions', '货位', 60, 16, 0, 0, 1, ''),
    ('Goods', 'Supplier', '供应商编码', 80, 17, 0, 0, 1, 'Edit'),
    ('Goods', 'SupplierName', '供应商', 120, 18, 1, 0, 1, ''),
    ('Goods', 'Barcode', '条形码', 100, 19, 0, 0, 1, 'Edit'),
    ('Goods', 'IsStop', '停用', 40, 20, 0, 0, 1, ''),
    ('Goods', 'Remarks', '备注', 150, 21, 1, 0, 1, ''),
    ('Goods', 'AutoId', '序号', 40, 22, 0, 0, 0, '');
