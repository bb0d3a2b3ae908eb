-- 其他收入单: the master and line tables; the lines grid shows the items.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmOtherInCome', 'GoodsInCome', 1),
    ('FrmOtherInCome', 'DetailInCome', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsInCome', 'FundBillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsInCome', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsInCome', 'FareSum', '金额', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailInCome', 'FareId', '收入编号', 140, 1, 1, 0, 1, ''),
    ('DetailInCome', 'Brief', '摘要', 300, 2, 1, 0, 1, ''),
    ('DetailInCome', 'ItemSum', '收入金额', 100, 3, 1, 0, 1, '');
