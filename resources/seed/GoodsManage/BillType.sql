-- Number prefixes of the bill kinds. A master table's own row comes before any row whose name
-- merely begins with it (GoodsIn before GoodsInT, GoodsInOrder and GoodsInCome).
insert into BillType (BillCode, BillType) values
    ('GoodsIn', 'JH'),
    ('GoodsInT', 'JT'),
    ('GoodsInOrder', 'JD'),
    ('GoodsInCome', 'QS'),
    ('GoodsOut', 'XS'),
    ('GoodsOutT', 'XT'),
    ('GoodsOutOrder', 'XD'),
    ('GoodsOutCome', 'QZ'),
    ('GoodsOtherIn', 'QJ'),
    ('GoodsOtherOut', 'QC'),
    ('GoodsMove', 'DB'),
    ('GoodsCheck', 'PD'),
    ('GoodsChgPrice', 'TJ'),
    ('GoodsGet', 'SK'),
    ('GoodsPay', 'FK'),
    ('GoodsFare', 'FY'),
    ('GoodsBank', 'YH');
