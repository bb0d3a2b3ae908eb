-- 费用设置: the fee items. Entries are written back and deleted by their row identity.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmFareData', 'Fare', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('Fare', 'AutoId', '序号', 50, 0, 0, 1, 0, ''),
    ('Fare', 'Id', '费用摘要', 300, 1, 1, 0, 1, 'Edit');
