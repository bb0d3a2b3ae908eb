-- 商品分类 (商品类别): the category tree and the grid of a node's sub-categories.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmGoodsSort', 'GoodsSort', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsSort', 'sKey', '分类编码', 100, 0, 0, 1, 0, ''),
    ('GoodsSort', 'SortName', '分类名称', 228, 1, 1, 0, 1, '');
