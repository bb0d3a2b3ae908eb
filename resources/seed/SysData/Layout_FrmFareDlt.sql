-- 费用日记帐.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmFareDlt', 'FrmFareDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmFareDlt', 'Dates', '日期', 80, 1, 1, 0, 1, ''),
    ('FrmFareDlt', 'FundBillNo', '单号', 95, 2, 1, 0, 1, ''),
    ('FrmFareDlt', 'FareId', '项目', 100, 3, 1, 0, 1, ''),
    ('FrmFareDlt', 'ItemSum', '金额', 85, 4, 1, 0, 1, ''),
    ('FrmFareDlt', 'Brief', '摘要', 160, 5, 1, 0, 1, ''),
    ('FrmFareDlt', 'ClerkName', '经办人', 70, 6, 1, 0, 1, ''),
    ('FrmFareDlt', 'Operator', '操作员', 70, 7, 1, 0, 1, ''),
    ('FrmFareDlt', 'AccountNo', '帐户', 90, 8, 1, 0, 1, '');
