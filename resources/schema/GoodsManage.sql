-- The business database of an account set (Data/<code>/GoodsManage.mdb).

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
