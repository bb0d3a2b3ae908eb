-- 其他收支帐.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmInComeDlt', 'FrmInComeDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmInComeDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmInComeDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmInComeDlt', 'FareId', '项目', 100, 3, 1, 0, 1, ''),
    ('FrmInComeDlt', 'Itemsum', '收入', 85, 4, 1, 0, 1, ''),
    ('FrmInComeDlt', 'Itemsumz', '支出', 85, 5, 1, 0, 1, ''),
    ('FrmInComeDlt', 'Brief', '摘要', 160, 6, 1, 0, 1, ''),
    ('FrmInComeDlt', 'ClerkName', '经办人', 70, 7, 1, 0, 1, ''),
    ('FrmInComeDlt', 'Operator', '操作员', 70, 8, 1, 0, 1, ''),
    ('FrmInComeDlt', 'AccountNo', '帐户', 90, 9, 1, 0, 1, '');
