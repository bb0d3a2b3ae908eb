-- 其他支出单: the master and line tables; the lines grid shows the items.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmOtherOutCome', 'GoodsOutCome', 1),
    ('FrmOtherOutCome', 'DetailOutCome', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsOutCome', 'FundBillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsOutCome', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsOutCome', 'FareSum', '金额', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailOutCome', 'FareId', '支出编号', 140, 1, 1, 0, 1, ''),
    ('DetailOutCome', 'Brief', '摘要', 300, 2, 1, 0, 1, ''),
    ('DetailOutCome', 'ItemSum', '支出金额', 100, 3, 1, 0, 1, '');
