-- 员工资料: the employee list.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOperationerData', 'Operationer', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('Operationer', 'Id', '员工编码', 70, 1, 1, 1, 1, 'Edit'),
    ('Operationer', 'Name', '姓名', 80, 2, 1, 0, 1, 'Edit'),
    ('Operationer', 'Sax', '性别', 40, 3, 1, 0, 1, 'Edit'),
    ('Operationer', 'Department', '部门', 80, 4, 1, 0, 1, 'Edit'),
    ('Operationer', 'Type', '业务类型', 70, 5, 1, 0, 1, 'Edit'),
    ('Operationer', 'Posi', '职位', 70, 6, 1, 0, 1, 'Edit'),
    ('Operationer', 'Tel', '电话', 100, 7, 1, 0, 1, 'Edit'),
    ('Operationer', 'Htel', '手机', 100, 8, 1, 0, 1, 'Edit'),
    ('Operationer', 'Yearmonth', '出生年月', 70, 9, 0, 0, 1, 'Edit'),
    ('Operationer', 'Addr', '住址', 160, 10, 0, 0, 1, 'Edit'),
    ('Operationer', 'CardId', '身份证号码', 140, 11, 0, 0, 1, 'Edit'),
    ('Operationer', 'InDate', '入职日期', 80, 12, 0, 0, 1, 'Edit'),
    ('Operationer', 'ContractDate', '合同日期', 80, 13, 0, 0, 1, 'Edit'),
    ('Operationer', 'IsStop', '停用', 50, 14, 0, 0, 1, '');
