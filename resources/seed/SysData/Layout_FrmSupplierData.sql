-- 供应商资料: the supplier list; the condition builder offers code, name, category,
-- contact and telephone.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmSupplierData', 'Supplier', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('Supplier', 'Id', '供应商编码', 80, 1, 1, 1, 1, 'Edit'),
    ('Supplier', 'Name', '供应商名称', 160, 2, 1, 0, 1, 'ComboBox'),
    ('Supplier', 'SortName', '类别', 80, 3, 1, 0, 1, ''),
    ('Supplier', 'SortCode', '所属类别', 80, 4, 0, 0, 1, 'SpeedEdit'),
    ('Supplier', 'Contact', '联系人', 70, 5, 1, 0, 1, 'Edit'),
    ('Supplier', 'Tel', '电话', 100, 6, 1, 0, 1, 'Edit'),
    ('Supplier', 'Addr', '地址', 160, 7, 1, 0, 1, ''),
    ('Supplier', 'PostCode', '邮编', 60, 8, 1, 0, 1, ''),
    ('Supplier', 'Fax', '传真', 90, 9, 1, 0, 1, ''),
    ('Supplier', 'Email', 'EMail', 120, 10, 1, 0, 1, ''),
    ('Supplier', 'ItlAdd', '网址', 120, 11, 1, 0, 1, ''),
    ('Supplier', 'TaxNo', '税号', 110, 12, 1, 0, 1, ''),
    ('Supplier', 'Bank', '开户行', 120, 13, 1, 0, 1, ''),
    ('Supplier', 'BankNo', '银行帐号', 120, 14, 1, 0, 1, ''),
    ('Supplier', 'FirstOwe', '期初欠付', 80, 15, 1, 0, 1, ''),
    ('Supplier', 'Balance', '预付余额', 80, 16, 1, 0, 1, ''),
    ('Supplier', 'IsStop', '停用', 40, 17, 1, 0, 1, ''),
    ('Supplier', 'Remarks', '备注', 150, 18, 1, 0, 1, ''),
    ('Supplier', 'FirstDate', '建档日期', 80, 19, 0, 0, 1, '');
