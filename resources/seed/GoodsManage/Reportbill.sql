-- The first print template of every bill kind. Until it is designed it prints with its
-- class's starting template.
insert into Reportbill (OrderId, ReportName, ReportClass, ReportCode) values
    (1, '进货入仓单', 'GoodsIn', 'GoodsIn1'),
    (1, '销售出仓单', 'GoodsOut', 'GoodsOut1'),
    (1, '进货退货单(直接退款)', 'GoodsInT1', 'GoodsInT11'),
    (1, '进货退货单(冲减应付款)', 'GoodsInT2', 'GoodsInT21'),
    (1, '销售退货单(直接退款)', 'GoodsOutT1', 'GoodsOutT11'),
    (1, '销售退货单(冲减应收款)', 'GoodsOutT2', 'GoodsOutT21'),
    (1, '调拨单', 'GoodsMove', 'GoodsMove1'),
    (1, '盘点单', 'GoodsCheck', 'GoodsCheck1'),
    (1, '其他入仓单', 'GoodsOtherIn', 'GoodsOtherIn1'),
    (1, '其他出仓单', 'GoodsOtherOut', 'GoodsOtherOut1'),
    (1, '调价单', 'GoodsChgPrice', 'GoodsChgPrice1'),
    (1, '收款单', 'GoodsGet1', 'GoodsGet11'),
    (1, '收款单(预收款)', 'GoodsGet2', 'GoodsGet21'),
    (1, '付款单', 'GoodsPay1', 'GoodsPay11'),
    (1, '付款单(预付款)', 'GoodsPay2', 'GoodsPay21'),
    (1, '费用单', 'GoodsFare', 'GoodsFare1'),
    (1, '其他收入单', 'GoodsInCome', 'GoodsInCome1'),
    (1, '其他支出单', 'GoodsOutCome', 'GoodsOutCome1');
