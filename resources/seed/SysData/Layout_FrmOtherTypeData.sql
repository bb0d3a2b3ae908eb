-- 其他收支设置: the other income and expense items, by row identity as the fee items.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOtherTypeData', 'OtherType', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('OtherType', 'AutoId', '序号', 50, 0, 0, 1, 0, ''),
    ('OtherType', 'Id', '收支摘要', 300, 1, 1, 0, 1, 'Edit'),
    ('OtherType', 'Type', '收支类型', 80, 2, 1, 0, 1, 'Edit');
