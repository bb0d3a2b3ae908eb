-- 银行存取款.
insert into ModuleTable (ModuleCode, TableCode, IsMaster) values ('FrmOtherBankDlt', 'FrmOtherBankDlt', 0);
insert into TableStructure (TableCode, ColumnsCode, ColumnsName, ColumnsLength, TableOrder,
                            IsVisible, IsKey, isshow, ColumnsType) values
    ('FrmOtherBankDlt', 'FundBillNo', '单号', 95, 1, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'Dates', '日期', 80, 2, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'Sums', '金额', 85, 3, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'AccountNo1', '转出帐户', 90, 4, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'AccountNo2', '转入帐户', 90, 5, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'OriginalNo', '原始单号', 90, 6, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'ClerkName', '经办人', 70, 7, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'Remarks', '备注', 150, 8, 1, 0, 1, ''),
    ('FrmOtherBankDlt', 'Operator', '操作员', 70, 9, 1, 0, 1, '');
