-- 其他支出帐.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOutComeDlt', 'FrmOutComeDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOutComeDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmOutComeDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmOutComeDlt', 'FareId', '项目', 100, 3, 1, 0, 1, ''),
    ('FrmOutComeDlt', 'ItemSum', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmOutComeDlt', 'Brief', '摘要', 160, 5, 1, 0, 1, ''),
    ('FrmOutComeDlt', 'ClerkName', '经办人', 70, 6, 1, 0, 1, ''),
    ('FrmOutComeDlt', 'Operator', '操作员', 70, 7, 1, 0, 1, ''),
    ('FrmOutComeDlt', 'AccountNo', '帐户', 90, 8, 1, 0, 1, '');
