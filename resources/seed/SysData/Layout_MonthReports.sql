-- The monthly statistics and period analysis windows: their tables and grid columns.
insert into SystemModule (ModuleCode, ModuleName) values ('FrmMonGainDlt', '经营状况明细帐');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMonstat', 'Monstat', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('Monstat', 'Years', '年份', 50, 1, 1, 0, 1, ''),
    ('Monstat', 'Months', '月份', 40, 2, 1, 0, 1, ''),
    ('Monstat', 'Dates', '月结日期', 80, 3, 1, 0, 1, ''),
    ('Monstat', 'InSum', '进货金额', 80, 4, 1, 0, 1, ''),
    ('Monstat', 'InTSum', '进货退货', 80, 5, 1, 0, 1, ''),
    ('Monstat', 'OutSum', '销售金额', 80, 6, 1, 0, 1, ''),
    ('Monstat', 'OutTSum', '销售退货', 80, 7, 1, 0, 1, ''),
    ('Monstat', 'OtherInSum', '其他入库', 80, 8, 1, 0, 1, ''),
    ('Monstat', 'OtherOutSum', '其他出库', 80, 9, 1, 0, 1, ''),
    ('Monstat', 'GraspSum', '销售毛利', 80, 10, 1, 0, 1, ''),
    ('Monstat', 'GetSum', '收款金额', 80, 11, 1, 0, 1, ''),
    ('Monstat', 'PaySum', '付款金额', 80, 12, 1, 0, 1, ''),
    ('Monstat', 'OtherSum', '其他收入', 80, 13, 1, 0, 1, ''),
    ('Monstat', 'FareSum', '费用支出', 80, 14, 1, 0, 1, ''),
    ('Monstat', 'CheckSum', '盘点金额', 80, 15, 1, 0, 1, ''),
    ('Monstat', 'OtherOutCome', '其他支出', 80, 16, 1, 0, 1, '');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMonGainstat', 'MonGainStat', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('MonGainStat', 'Years', '年份', 50, 1, 1, 0, 1, ''),
    ('MonGainStat', 'Months', '月份', 40, 2, 1, 0, 1, ''),
    ('MonGainStat', 'Dates', '月结日期', 80, 3, 1, 0, 1, ''),
    ('MonGainStat', 'GetSum', '收入合计', 85, 4, 1, 0, 1, ''),
    ('MonGainStat', 'InSum', '销售收入', 85, 5, 1, 0, 1, ''),
    ('MonGainStat', 'OtherInSum', '商品类其他收入', 100, 6, 1, 0, 1, ''),
    ('MonGainStat', 'OtherGetSum', '其他收入', 85, 7, 1, 0, 1, ''),
    ('MonGainStat', 'PaySum', '支出合计', 85, 8, 1, 0, 1, ''),
    ('MonGainStat', 'OutSum', '销售成本', 85, 9, 1, 0, 1, ''),
    ('MonGainStat', 'OtherOutSum', '商品类其他支出', 100, 10, 1, 0, 1, ''),
    ('MonGainStat', 'OtherPaySum', '其他支出', 85, 11, 1, 0, 1, ''),
    ('MonGainStat', 'OtherFareSum', '费用支出', 85, 12, 1, 0, 1, ''),
    ('MonGainStat', 'GainSum', '利润', 85, 13, 1, 0, 1, '');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMonsaleStat', 'MonSale', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('MonSale', 'Years', '年份', 50, 1, 1, 0, 1, ''),
    ('MonSale', 'Months', '月份', 40, 2, 1, 0, 1, ''),
    ('MonSale', 'Dates', '月结日期', 80, 3, 1, 0, 1, ''),
    ('MonSale', 'Quantity', '销售数量', 80, 4, 1, 0, 1, ''),
    ('MonSale', 'OutSum', '销售金额', 85, 5, 1, 0, 1, ''),
    ('MonSale', 'BackQty', '退货数量', 80, 6, 1, 0, 1, ''),
    ('MonSale', 'BackSum', '退货金额', 85, 7, 1, 0, 1, ''),
    ('MonSale', 'NetQty', '净销数量', 80, 8, 1, 0, 1, ''),
    ('MonSale', 'NetSum', '净销金额', 85, 9, 1, 0, 1, ''),
    ('MonSale', 'CostSum', '销售成本', 85, 10, 1, 0, 1, ''),
    ('MonSale', 'GainSum', '销售毛利', 85, 11, 1, 0, 1, ''),
    ('MonSale', 'GainRate', '毛利率%', 70, 12, 1, 0, 1, '');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMonAcctStat', 'MonAcctStat', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('MonAcctStat', 'Years', '年份', 50, 1, 1, 0, 1, ''),
    ('MonAcctStat', 'Months', '月份', 40, 2, 1, 0, 1, ''),
    ('MonAcctStat', 'Dates', '月结日期', 80, 3, 1, 0, 1, ''),
    ('MonAcctStat', 'StockSum', '库存商品总值', 110, 4, 1, 0, 1, ''),
    ('MonAcctStat', 'Balance', '现金银行余额', 110, 5, 1, 0, 1, ''),
    ('MonAcctStat', 'NotGet', '应收款', 100, 6, 1, 0, 1, ''),
    ('MonAcctStat', 'NotPay', '应付款', 100, 7, 1, 0, 1, '');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMonGainstat1', 'TmpMonstat', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('TmpMonstat', 'ItemName', '项目', 220, 1, 1, 0, 1, ''),
    ('TmpMonstat', 'ItemSum', '金额', 120, 2, 1, 0, 1, '');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMonAcctStat1', 'TmpMonAcctStat', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('TmpMonAcctStat', 'ItemName', '项目', 200, 1, 1, 0, 1, ''),
    ('TmpMonAcctStat', 'ItemSum', '期初金额', 120, 2, 1, 0, 1, ''),
    ('TmpMonAcctStat', 'TotalSum', '期末金额', 120, 3, 1, 0, 1, '');
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmMonGainDlt', 'TmpMonGainDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('TmpMonGainDlt', 'Dates', '日期', 85, 1, 1, 0, 1, ''),
    ('TmpMonGainDlt', 'BillNo', '单号', 100, 2, 1, 0, 1, ''),
    ('TmpMonGainDlt', 'OpType', '业务类型', 90, 3, 1, 0, 1, ''),
    ('TmpMonGainDlt', 'AddSum', '增加金额', 100, 4, 1, 0, 1, ''),
    ('TmpMonGainDlt', 'DecSum', '减少金额', 100, 5, 1, 0, 1, '');
