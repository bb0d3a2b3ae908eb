-- 收款单: the master and line tables; the lines grid shows the settlement columns.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmFundGet', 'GoodsGet', 1),
    ('FrmFundGet', 'DetailGet', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsGet', 'FundBillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsGet', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsGet', 'Client', '客户', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailGet', 'BillNo', '销售单号', 100, 1, 1, 0, 1, ''),
    ('DetailGet', 'Dates', '期限日期', 80, 2, 1, 0, 1, ''),
    ('DetailGet', 'TotalSum', '总金额', 80, 3, 1, 0, 1, ''),
    ('DetailGet', 'BackSum', '退货金额', 70, 4, 1, 0, 1, ''),
    ('DetailGet', 'BePay', '已收金额', 80, 5, 1, 0, 1, ''),
    ('DetailGet', 'DecSum', '优惠金额', 70, 6, 1, 0, 1, ''),
    ('DetailGet', 'NotPay', '未收金额', 80, 7, 1, 0, 1, ''),
    ('DetailGet', 'ThisDecSum', '本次优惠', 70, 8, 1, 0, 1, ''),
    ('DetailGet', 'ThisPay', '本次收款', 80, 9, 1, 0, 1, ''),
    ('DetailGet', 'Settle', '结清', 40, 10, 0, 0, 0, '');
