-- 供应商应付款汇总.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmPay', 'FrmPay', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmPay', 'Supplier', '供应商编码', 70, 1, 1, 0, 1, ''),
    ('FrmPay', 'Name', '名称', 140, 2, 1, 0, 1, ''),
    ('FrmPay', 'lastnotpay', '期初欠款', 90, 3, 1, 0, 1, ''),
    ('FrmPay', 'TotalSum', '本期应付', 90, 4, 1, 0, 1, ''),
    ('FrmPay', 'Bepay', '本期已付', 90, 5, 1, 0, 1, ''),
    ('FrmPay', 'Thisnotpay', '期末欠款', 90, 6, 1, 0, 1, '');
