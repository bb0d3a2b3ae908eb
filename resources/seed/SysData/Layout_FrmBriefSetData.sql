-- 摘要设置: the summary texts, by row identity as the fee items.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmBriefSetData', 'BriefSet', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('BriefSet', 'AutoId', '序号', 50, 0, 0, 1, 0, ''),
    ('BriefSet', 'Id', '摘要名称', 400, 1, 1, 0, 1, 'Edit');
