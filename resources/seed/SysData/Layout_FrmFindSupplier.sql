-- 选择供应商: the picker keeps its last search mode in OrderNo (0 code or name, 1 category,
-- 2 contact, 3 telephone) for every user of the account set.
insert into SystemModule (ModuleCode, ModuleName) values ('FrmFindSupplier', '选择供应商');
insert into ModuleTable (ModuleCode, TableCode, IsMaster, OrderNo) values ('FrmFindSupplier', 'Supplier', 0, 0);
