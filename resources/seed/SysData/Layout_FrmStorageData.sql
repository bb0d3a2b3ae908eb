-- 仓库资料: the storage list.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmStorageData', 'Storage', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('Storage', 'Id', '仓库编码', 80, 1, 1, 1, 1, 'Edit'),
    ('Storage', 'Name', '仓库名称', 160, 2, 1, 0, 1, 'Edit'),
    ('Storage', 'Remarks', '备注', 240, 3, 1, 0, 1, 'Edit'),
    ('Storage', 'IsStop', '停用', 50, 4, 0, 0, 1, '');
