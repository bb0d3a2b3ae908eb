-- 供应商应付款(对单).
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmPayNot', 'FrmPayNot', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmPayNot', 'BillNo', '单号', 95, 1, 1, 0, 1, ''),
    ('FrmPayNot', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('FrmPayNot', 'Name', '名称', 140, 3, 1, 0, 1, ''),
    ('FrmPayNot', 'TotalSum', '单据金额', 90, 4, 1, 0, 1, ''),
    ('FrmPayNot', 'BackSum', '退货金额', 80, 5, 1, 0, 1, ''),
    ('FrmPayNot', 'PaySum', '已收付金额', 90, 6, 1, 0, 1, ''),
    ('FrmPayNot', 'NotPaySum', '未收付金额', 90, 7, 1, 0, 1, '');
