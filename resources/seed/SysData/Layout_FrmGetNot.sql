-- 客户应收款(对单).
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmGetNot', 'FrmGetNot', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmGetNot', 'BillNo', '单号', 95, 1, 1, 0, 1, ''),
    ('FrmGetNot', 'Dates', '期限日期', 80, 2, 1, 0, 1, ''),
    ('FrmGetNot', 'Name', '名称', 140, 3, 1, 0, 1, ''),
    ('FrmGetNot', 'TotalSum', '单据金额', 90, 4, 1, 0, 1, ''),
    ('FrmGetNot', 'BackSum', '退货金额', 80, 5, 1, 0, 1, ''),
    ('FrmGetNot', 'PaySum', '已收付金额', 90, 6, 1, 0, 1, ''),
    ('FrmGetNot', 'NotPaySum', '未收付金额', 90, 7, 1, 0, 1, '');
