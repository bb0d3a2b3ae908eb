-- The business database of an account set (Data/<code>/GoodsManage.mdb).

-- Category trees of goods, clients and suppliers: a key is its parent's key plus two digits;
-- the unstored root has the key "00".
create table GoodsSort (
    sKey      text(16) collate nocase not null primary key,
    SortName  text(20),
    ParentKey text(15) collate nocase
);
create index GoodsSort_Parent on GoodsSort (ParentKey);

create table ClientSort (
    sKey      text(16) collate nocase not null primary key,
    SortName  text(20),
    ParentKey text(15) collate nocase
);
create index ClientSort_Parent on ClientSort (ParentKey);

create table SupplierSort (
    sKey      text(16) collate nocase not null primary key,
    SortName  text(20),
    ParentKey text(15) collate nocase
);
create index SupplierSort_Parent on SupplierSort (ParentKey);

-- One row per closed month.
create table Monstat (
    ID           integer primary key autoincrement,
    Years        integer,
    Months       integer,
    Dates        text,
    InSum        real,
    InTSum       real,
    OutSum       real,
    OutTSum      real,
    OtherOutSum  real,
    OtherInSum   real,
    GraspSum     real,
    GetSum       real,
    PaySum       real,
    OtherSum     real,
    FareSum      real,
    CostSum      real,
    ChgCostSum   real,
    OtherOutCome real,
    CheckSum     real,
    StockSum     real,
    MoveCostSum  real
);
create unique index Monstat_Month on Monstat (Years, Months);
