-- 部门资料: the department list.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmDepartmentData', 'Department', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('Department', 'Id', '部门', 120, 1, 1, 1, 1, 'Edit'),
    ('Department', 'Remarks', '备注', 300, 2, 1, 0, 1, 'Edit');
