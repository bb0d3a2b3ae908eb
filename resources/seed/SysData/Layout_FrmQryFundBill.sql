-- 财务单据: the layouts of the two grids of each bill kind (the table names).
-- Their own codes (Qry + table): the bill windows keep the table names for their line grids.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values
    ('FrmQryFundBill', 'QryGoodsGet', 1),
    ('FrmQryFundBill', 'QryGoodsPay', 1),
    ('FrmQryFundBill', 'QryGoodsFare', 1),
    ('FrmQryFundBill', 'QryGoodsIncome', 1),
    ('FrmQryFundBill', 'QryGoodsoutcome', 1),
    ('FrmQryFundBill', 'QryDetailGet1', 0),
    ('FrmQryFundBill', 'QryDetailPay1', 0),
    ('FrmQryFundBill', 'QryDetailFare', 0),
    ('FrmQryFundBill', 'QryDetailIncome', 0),
    ('FrmQryFundBill', 'QryDetailoutcome', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryGoodsGet', 'FundBillNo', '单据号', 90, 1, 1, 0, 1, ''),
    ('QryGoodsGet', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('QryGoodsGet', 'ClientName', '客户', 140, 3, 1, 0, 1, ''),
    ('QryGoodsGet', 'PayType', '收付类型', 80, 4, 1, 0, 1, ''),
    ('QryGoodsGet', 'PaySum', '付款金额', 80, 5, 1, 0, 1, ''),
    ('QryGoodsGet', 'ThisPay', '本次结算', 85, 6, 1, 0, 1, ''),
    ('QryGoodsGet', 'AccountNo', '帐户', 80, 7, 1, 0, 1, ''),
    ('QryGoodsGet', 'ClerkName', '经办人', 70, 8, 1, 0, 1, ''),
    ('QryGoodsGet', 'OriginalNo', '原始单号', 90, 9, 1, 0, 1, ''),
    ('QryGoodsGet', 'Operator', '操作员', 70, 10, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryGoodsPay', 'FundBillNo', '单据号', 90, 1, 1, 0, 1, ''),
    ('QryGoodsPay', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('QryGoodsPay', 'SupplierName', '供应商', 140, 3, 1, 0, 1, ''),
    ('QryGoodsPay', 'PayType', '收付类型', 80, 4, 1, 0, 1, ''),
    ('QryGoodsPay', 'PaySum', '付款金额', 80, 5, 1, 0, 1, ''),
    ('QryGoodsPay', 'ThisPay', '本次结算', 85, 6, 1, 0, 1, ''),
    ('QryGoodsPay', 'AccountNo', '帐户', 80, 7, 1, 0, 1, ''),
    ('QryGoodsPay', 'ClerkName', '经办人', 70, 8, 1, 0, 1, ''),
    ('QryGoodsPay', 'OriginalNo', '原始单号', 90, 9, 1, 0, 1, ''),
    ('QryGoodsPay', 'Operator', '操作员', 70, 10, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryGoodsFare', 'FundBillNo', '单据号', 90, 1, 1, 0, 1, ''),
    ('QryGoodsFare', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('QryGoodsFare', 'FareSum', '金额', 85, 3, 1, 0, 1, ''),
    ('QryGoodsFare', 'AccountNo', '帐户', 80, 4, 1, 0, 1, ''),
    ('QryGoodsFare', 'ClerkName', '经办人', 70, 5, 1, 0, 1, ''),
    ('QryGoodsFare', 'OriginalNo', '原始单号', 90, 6, 1, 0, 1, ''),
    ('QryGoodsFare', 'Remarks', '备注', 140, 7, 1, 0, 1, ''),
    ('QryGoodsFare', 'Operator', '操作员', 70, 8, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryGoodsIncome', 'FundBillNo', '单据号', 90, 1, 1, 0, 1, ''),
    ('QryGoodsIncome', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('QryGoodsIncome', 'FareSum', '金额', 85, 3, 1, 0, 1, ''),
    ('QryGoodsIncome', 'AccountNo', '帐户', 80, 4, 1, 0, 1, ''),
    ('QryGoodsIncome', 'ClerkName', '经办人', 70, 5, 1, 0, 1, ''),
    ('QryGoodsIncome', 'OriginalNo', '原始单号', 90, 6, 1, 0, 1, ''),
    ('QryGoodsIncome', 'Remarks', '备注', 140, 7, 1, 0, 1, ''),
    ('QryGoodsIncome', 'Operator', '操作员', 70, 8, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryGoodsoutcome', 'FundBillNo', '单据号', 90, 1, 1, 0, 1, ''),
    ('QryGoodsoutcome', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('QryGoodsoutcome', 'FareSum', '金额', 85, 3, 1, 0, 1, ''),
    ('QryGoodsoutcome', 'AccountNo', '帐户', 80, 4, 1, 0, 1, ''),
    ('QryGoodsoutcome', 'ClerkName', '经办人', 70, 5, 1, 0, 1, ''),
    ('QryGoodsoutcome', 'OriginalNo', '原始单号', 90, 6, 1, 0, 1, ''),
    ('QryGoodsoutcome', 'Remarks', '备注', 140, 7, 1, 0, 1, ''),
    ('QryGoodsoutcome', 'Operator', '操作员', 70, 8, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryDetailGet1', 'BillNo', '单据号', 90, 1, 1, 0, 1, ''),
    ('QryDetailGet1', 'ThisPay', '本次结算', 85, 2, 1, 0, 1, ''),
    ('QryDetailGet1', 'ThisDecSum', '本次优惠', 80, 3, 1, 0, 1, ''),
    ('QryDetailGet1', 'Settle', '结清', 50, 4, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryDetailPay1', 'BillNo', '单据号', 90, 1, 1, 0, 1, ''),
    ('QryDetailPay1', 'ThisPay', '本次结算', 85, 2, 1, 0, 1, ''),
    ('QryDetailPay1', 'ThisDecSum', '本次优惠', 80, 3, 1, 0, 1, ''),
    ('QryDetailPay1', 'Settle', '结清', 50, 4, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryDetailFare', 'FareId', '项目', 80, 1, 1, 0, 1, ''),
    ('QryDetailFare', 'ItemSum', '金额', 85, 2, 1, 0, 1, ''),
    ('QryDetailFare', 'Brief', '摘要', 140, 3, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryDetailIncome', 'FareId', '项目', 80, 1, 1, 0, 1, ''),
    ('QryDetailIncome', 'ItemSum', '金额', 85, 2, 1, 0, 1, ''),
    ('QryDetailIncome', 'Brief', '摘要', 140, 3, 1, 0, 1, '');
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('QryDetailoutcome', 'FareId', '项目', 80, 1, 1, 0, 1, ''),
    ('QryDetailoutcome', 'ItemSum', '金额', 85, 2, 1, 0, 1, ''),
    ('QryDetailoutcome', 'Brief', '摘要', 140, 3, 1, 0, 1, '');
