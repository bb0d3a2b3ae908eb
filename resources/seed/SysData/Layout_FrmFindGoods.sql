-- 选择商品: the goods picker; OrderNo keeps the search mode it was left in.
insert into SystemModule (ModuleCode, ModuleName) values ('FrmFindGoods', '选择商品');
insert into ModuleTable (ModuleCode, TableCode, IsMaster, OrderNo)
    values ('FrmFindGoods', 'QueryGoods', 0, 0);
