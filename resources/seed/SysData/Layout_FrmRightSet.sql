-- Operators and rights (操作员及权限): the operator list.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmRightSet', 'SystemUser', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('SystemUser', 'UseCode', '用户编码', 100, 1, 1, 1, 1, 'Edit'),
    ('SystemUser', 'UseName', '用户名称', 150, 2, 1, 0, 1, 'Edit'),
    ('SystemUser', 'Duty', '职务', 100, 3, 1, 0, 1, 'ComboBox');
