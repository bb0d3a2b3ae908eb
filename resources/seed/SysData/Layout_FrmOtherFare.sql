-- 费用单: the master and line tables; the lines grid shows the items.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmOtherFare', 'GoodsFare', 1),
    ('FrmOtherFare', 'DetailFare', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsFare', 'FundBillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsFare', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsFare', 'FareSum', '金额', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailFare', 'FareId', '费用编号', 140, 1, 1, 0, 1, ''),
    ('DetailFare', 'Brief', '摘要', 300, 2, 1, 0, 1, ''),
    ('DetailFare', 'ItemSum', '费用金额', 100, 3, 1, 0, 1, '');
