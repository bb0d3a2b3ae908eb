-- 付款单: the master and line tables; the lines grid shows the settlement columns.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmFundPay', 'GoodsPay', 1),
    ('FrmFundPay', 'DetailPay', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('GoodsPay', 'FundBillNo', '单号', 100, 1, 1, 1, 0, ''),
    ('GoodsPay', 'Dates', '日期', 80, 2, 1, 0, 0, ''),
    ('GoodsPay', 'Supplier', '供应商', 80, 3, 1, 0, 0, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('DetailPay', 'BillNo', '进货单号', 100, 1, 1, 0, 1, ''),
    ('DetailPay', 'Dates', '进货日期', 80, 2, 1, 0, 1, ''),
    ('DetailPay', 'TotalSum', '总金额', 80, 3, 1, 0, 1, ''),
    ('DetailPay', 'BackSum', '退货金额', 70, 4, 1, 0, 1, ''),
    ('DetailPay', 'BePay', '已付金额', 80, 5, 1, 0, 1, ''),
    ('DetailPay', 'DecSum', '优惠金额', 70, 6, 1, 0, 1, ''),
    ('DetailPay', 'NotPay', '未付金额', 80, 7, 1, 0, 1, ''),
    ('DetailPay', 'ThisDecSum', '本次优惠', 70, 8, 1, 0, 1, ''),
    ('DetailPay', 'ThisPay', '本次付款', 80, 9, 1, 0, 1, ''),
    ('DetailPay', 'Settle', '结清', 40, 10, 0, 0, 0, '');
