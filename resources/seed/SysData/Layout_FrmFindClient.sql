-- 选择客户: the picker keeps its last search mode in OrderNo (0 code or name, 1 category,
-- 2 contact, 3 telephone) for every user of the account set.
insert into SystemModule (ModuleCode, ModuleName) values ('FrmFindClient', '选择客户');
insert into ModuleTable (ModuleCode, TableCode, IsMaster, OrderNo) values ('FrmFindClient', 'Client', 0, 0);
