-- Rights of one operator (用户权限): one row per module.
insert into SystemModule (ModuleCode, ModuleName) values ('FrmRightSetEdit', '用户权限');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmRightSetEdit', 'UserModule', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('UserModule', 'ModuleId', '模块编码', 120, 0, 0, 1, 0, ''),
    ('UserModule', 'ModuleName', '模块名', 150, 1, 1, 0, 1, ''),
    ('UserModule', 'RBrow', '查询', 45, 2, 1, 0, 1, ''),
    ('UserModule', 'RAdd', '新增', 45, 3, 1, 0, 1, ''),
    ('UserModule', 'REdit', '修改', 45, 4, 1, 0, 1, ''),
    ('UserModule', 'RDelete', '删除', 45, 5, 1, 0, 1, ''),
    ('UserModule', 'RPrint', '打印', 45, 6, 1, 0, 1, ''),
    ('UserModule', 'RRun', '运行', 45, 7, 1, 0, 1, '');
