-- System log viewer (系统日志): the rows of SystemLog.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmLog', 'SystemLog', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('SystemLog', 'LogId', '序号', 60, 0, 0, 1, 0, ''),
    ('SystemLog', 'UseCode', '操作员', 100, 1, 1, 0, 1, 'ComboBox'),
    ('SystemLog', 'IntoTime', '时 间', 150, 2, 1, 0, 1, 'Edit'),
    ('SystemLog', 'ModuleCode', '模块名称', 200, 3, 1, 0, 1, 'Edit'),
    ('SystemLog', 'Type', '类型', 60, 4, 0, 0, 1, '');
