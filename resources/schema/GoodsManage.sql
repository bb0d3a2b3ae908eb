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

-- The years carried into a new set by the year-end, and the set each went to: that set's opening
-- figures are this year's December, so the month stays closed here.
create table YearCarried (
    Years    integer not null,
    AcctCode text(30) collate nocase not null,
    AcctName text(50),
    Dates    text,
    primary key (Years, AcctCode)
);

-- A year-end under way: the year is claimed here, in one write, before anything is copied, so
-- that a second year-end of it is refused and no bill after the year is saved here meanwhile.
-- A claim whose year-end was stopped (no work folder, no pending set, no catalogue row) is
-- taken over by the next one.
create table YearClaim (
    Years    integer not null,
    AcctCode text(30) collate nocase not null,
    Dates    text,
    primary key (Years, AcctCode)
);

-- ---------------------------------------------------------------------------------------------
-- Master tables the stock and money postings read.

-- Goods items.
create table Goods (
    AutoId        integer primary key autoincrement,
    Id            text(15) collate nocase not null,
    Id1           text(16) collate nocase,
    Name          text(100),
    Unit          text(10),
    SortCode      text(20) collate nocase,
    SortName      text(50),
    InPrice       real default 0,
    BatchPrice    real default 0,
    SinglePrice   real default 0,
    SalePrice1    real default 0,
    SalePrice2    real default 0,
    AvePrice      real default 0,
    LastInPrice   real default 0,
    LastSalePrice real default 0,
    MaxQuantity   real default 0,
    MinQuantity   real default 0,
    Factory       text(30),
    Package       text(50),
    Positions     text(50),
    Supplier      text(8) collate nocase,
    SupplierName  text(100),
    LimitDay      integer default 0,
    Barcode       text(20) collate nocase,
    IsStop        integer default 0,
    py            text(50) collate nocase,
    wbh           text(50) collate nocase,
    wb            text(50) collate nocase,
    Remarks       text(200),
    IsSelect      integer default 0
);
create unique index Goods_Id on Goods (Id);

-- The goods searches' substring index: trigrams of the searched columns, kept in step with Goods
-- by the triggers below. Texts under three characters are searched on Goods itself.
create virtual table GoodsFts using fts5(Id, Id1, Name, SortName, Factory, Positions, Supplier, py, wb, wbh,
    content='Goods', content_rowid='AutoId', tokenize='trigram');
create trigger Goods_FtsAdd after insert on Goods begin
    insert into GoodsFts (rowid, Id, Id1, Name, SortName, Factory, Positions, Supplier, py, wb, wbh)
    values (new.AutoId, new.Id, new.Id1, new.Name, new.SortName, new.Factory, new.Positions, new.Supplier, new.py, new.wb, new.wbh);
end;
create trigger Goods_FtsRemove after delete on Goods begin
    insert into GoodsFts (GoodsFts, rowid, Id, Id1, Name, SortName, Factory, Positions, Supplier, py, wb, wbh)
    values ('delete', old.AutoId, old.Id, old.Id1, old.Name, old.SortName, old.Factory, old.Positions, old.Supplier, old.py, old.wb, old.wbh);
end;
create trigger Goods_FtsChange after update of AutoId, Id, Id1, Name, SortName, Factory, Positions, Supplier, py, wb, wbh on Goods begin
    insert into GoodsFts (GoodsFts, rowid, Id, Id1, Name, SortName, Factory, Positions, Supplier, py, wb, wbh)
    values ('delete', old.AutoId, old.Id, old.Id1, old.Name, old.SortName, old.Factory, old.Positions, old.Supplier, old.py, old.wb, old.wbh);
    insert into GoodsFts (rowid, Id, Id1, Name, SortName, Factory, Positions, Supplier, py, wb, wbh)
    values (new.AutoId, new.Id, new.Id1, new.Name, new.SortName, new.Factory, new.Positions, new.Supplier, new.py, new.wb, new.wbh);
end;

-- Suppliers.
create table Supplier (
    AutoId    integer primary key autoincrement,
    Id        text(15) collate nocase not null,
    Name      text(100),
    Contact   text(16),
    SortCode  text(20) collate nocase,
    SortName  text(50),
    Tel       text(30),
    Addr      text(100),
    PostCode  text(6),
    Fax       text(16),
    ItlAdd    text(30),
    TaxNo     text(20),
    BankNo    text(20),
    Bank      text(30),
    FirstOwe  real default 0,
    Balance   real default 0,
    FirstDate text,
    Remarks   text,
    py        text(50) collate nocase,
    wb        text(50) collate nocase,
    wbh       text(50) collate nocase,
    IsStop    integer default 0,
    Email     text(30)
);
create unique index Supplier_Id on Supplier (Id);

-- Clients.
create table Client (
    AutoId    integer primary key autoincrement,
    Id        text(15) collate nocase not null,
    Name      text(100),
    Contact   text(16),
    SortCode  text(20) collate nocase,
    SortName  text(50),
    Tel       text(30),
    Addr      text(100),
    PostCode  text(6),
    Fax       text(16),
    ItlAdd    text(30),
    TaxNo     text(20),
    BankNo    text(20),
    Bank      text(30),
    FirstOwe  real default 0,
    Balance   real default 0,
    FirstDate text,
    Remarks   text,
    py        text(50) collate nocase,
    wb        text(50) collate nocase,
    wbh       text(50) collate nocase,
    IsStop    integer default 0,
    Email     text(30),
    BeliveSum real default 0
);
create unique index Client_Id on Client (Id);

-- Storages.
create table Storage (
    AutoId  integer primary key autoincrement,
    Id      text(6) collate nocase not null,
    Name    text(50),
    Remarks text(200),
    IsStop  integer default 0
);
create unique index Storage_Id on Storage (Id);

-- Cash and bank accounts with their current and opening balances.
create table AccountSet (
    Id         text(30) collate nocase not null primary key,
    BalanceSum real default 0,
    FirstSum   real default 0
);

-- Opening balance entered per account.
create table FirstAccount (
    Id         text(30) collate nocase not null primary key,
    BalanceSum real default 0
);

-- ---------------------------------------------------------------------------------------------
-- Stock balances and ledgers.

-- Stock per goods item and storage; the opening columns are part of Quantity and CostSum.
create table GoodsStock (
    Id         integer primary key autoincrement,
    GoodsId    text(15) collate nocase not null,
    StorageNo  text(6) collate nocase not null,
    Quantity   real default 0,
    CostPrice  real default 0,
    CostSum    real default 0,
    FirstQty   real default 0,
    FirstPrice real default 0,
    FirstSum   real default 0
);
create unique index GoodsStock_Goods on GoodsStock (GoodsId, StorageNo);

-- Stock ledger: one row per bill line and storage movement, and the revaluation rows a moment
-- itself has. A stock's history is its rows in the order (Dates, Seq, ItemIndex, Id): Seq is the
-- bill's place among its date's bills (the order they were first saved; an edit keeps it). Every
-- row keeps the stock after it (QtyAfter, CostSumAfter, CostPriceAfter), so that a change is
-- valued again from the row before it on. QtyBefore, CostSumBefore and CostPriceBefore are no
-- longer written (sets saved before keep them).
create table GsInOutDlt (
    Id         integer primary key autoincrement,
    Dates      text,
    BillNo     text(11) collate nocase,
    OpType     text(10),
    GoodsId    text(15) collate nocase,
    StorageNo  text(6) collate nocase,
    InQty      real default 0,
    InPrice    real default 0,
    InCostSum  real default 0,
    InSum      real default 0,
    OutQty     real default 0,
    OutPrice   real default 0,
    OutCostSum real default 0,
    OutSum     real default 0,
    Brief      text(200),
    ItemIndex  integer default 0,
    QtyBefore       real,
    CostSumBefore   real,
    CostPriceBefore real,
    Seq            integer,
    QtyAfter       real,
    CostSumAfter   real,
    CostPriceAfter real
);
create index GsInOutDlt_Bill on GsInOutDlt (BillNo, GoodsId, StorageNo, ItemIndex);
create index GsInOutDlt_Goods on GsInOutDlt (GoodsId, StorageNo, Dates, Seq, ItemIndex);
create index GsInOutDlt_Dates on GsInOutDlt (Dates);

-- The ledger's totals per goods item, storage and month (yyyy-MM), kept by the triggers below:
-- the stock summary reads whole months here and only the ledger rows of a month it cuts. Keyed
-- by month first, so that a period reads its own months whatever the years kept before it.
create table GsInOutMonth (
    GoodsId    text(15) collate nocase not null,
    StorageNo  text(6) collate nocase not null,
    Months     text not null,
    InQty      real not null default 0,
    InCostSum  real not null default 0,
    OutQty     real not null default 0,
    OutCostSum real not null default 0,
    primary key (Months, GoodsId, StorageNo)
) without rowid;

create trigger GsInOutDlt_MonthAdd after insert on GsInOutDlt begin
    insert into GsInOutMonth (Months, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(new.Dates, 1, 7), ''), coalesce(new.GoodsId, ''),
            coalesce(new.StorageNo, ''), coalesce(new.InQty, 0), coalesce(new.InCostSum, 0),
            coalesce(new.OutQty, 0), coalesce(new.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Months) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
end;

create trigger GsInOutDlt_MonthRemove after delete on GsInOutDlt begin
    insert into GsInOutMonth (Months, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(old.Dates, 1, 7), ''), coalesce(old.GoodsId, ''),
            coalesce(old.StorageNo, ''), -coalesce(old.InQty, 0), -coalesce(old.InCostSum, 0),
            -coalesce(old.OutQty, 0), -coalesce(old.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Months) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
end;

create trigger GsInOutDlt_MonthChange
after update of Dates, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum on GsInOutDlt
begin
    insert into GsInOutMonth (Months, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(old.Dates, 1, 7), ''), coalesce(old.GoodsId, ''),
            coalesce(old.StorageNo, ''), -coalesce(old.InQty, 0), -coalesce(old.InCostSum, 0),
            -coalesce(old.OutQty, 0), -coalesce(old.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Months) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
    insert into GsInOutMonth (Months, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(new.Dates, 1, 7), ''), coalesce(new.GoodsId, ''),
            coalesce(new.StorageNo, ''), coalesce(new.InQty, 0), coalesce(new.InCostSum, 0),
            coalesce(new.OutQty, 0), coalesce(new.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Months) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
end;

-- A row of zeros says no more than no row: it goes, so that a bill deleted leaves the totals
-- as they were before it was saved. A row taken out of a month whose totals went to zero (and
-- so left) brings the month back with what it takes away.
create trigger GsInOutMonth_ZeroAdd after insert on GsInOutMonth
when new.InQty = 0 and new.InCostSum = 0 and new.OutQty = 0 and new.OutCostSum = 0 begin
    delete from GsInOutMonth where Months = new.Months and GoodsId = new.GoodsId and StorageNo = new.StorageNo;
end;
create trigger GsInOutMonth_ZeroSet after update on GsInOutMonth
when new.InQty = 0 and new.InCostSum = 0 and new.OutQty = 0 and new.OutCostSum = 0 begin
    delete from GsInOutMonth where Months = new.Months and GoodsId = new.GoodsId and StorageNo = new.StorageNo;
end;

-- The same totals per quarter (Quarters: the quarter's first month, yyyy-MM), so that the stock
-- summary of an early month adds up a few quarters after it instead of every later month.
create table GsInOutQuarter (
    GoodsId    text(15) collate nocase not null,
    StorageNo  text(6) collate nocase not null,
    Quarters   text not null,
    InQty      real not null default 0,
    InCostSum  real not null default 0,
    OutQty     real not null default 0,
    OutCostSum real not null default 0,
    primary key (Quarters, GoodsId, StorageNo)
) without rowid;

create trigger GsInOutDlt_QuarterAdd after insert on GsInOutDlt begin
    insert into GsInOutQuarter (Quarters, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(new.Dates, 1, 5) || printf('%02d', (substr(new.Dates, 6, 2) - 1) / 3 * 3 + 1), ''),
            coalesce(new.GoodsId, ''), coalesce(new.StorageNo, ''), coalesce(new.InQty, 0),
            coalesce(new.InCostSum, 0), coalesce(new.OutQty, 0), coalesce(new.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Quarters) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
end;

create trigger GsInOutDlt_QuarterRemove after delete on GsInOutDlt begin
    insert into GsInOutQuarter (Quarters, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(old.Dates, 1, 5) || printf('%02d', (substr(old.Dates, 6, 2) - 1) / 3 * 3 + 1), ''),
            coalesce(old.GoodsId, ''), coalesce(old.StorageNo, ''), -coalesce(old.InQty, 0),
            -coalesce(old.InCostSum, 0), -coalesce(old.OutQty, 0), -coalesce(old.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Quarters) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
end;

create trigger GsInOutDlt_QuarterChange
after update of Dates, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum on GsInOutDlt
begin
    insert into GsInOutQuarter (Quarters, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(old.Dates, 1, 5) || printf('%02d', (substr(old.Dates, 6, 2) - 1) / 3 * 3 + 1), ''),
            coalesce(old.GoodsId, ''), coalesce(old.StorageNo, ''), -coalesce(old.InQty, 0),
            -coalesce(old.InCostSum, 0), -coalesce(old.OutQty, 0), -coalesce(old.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Quarters) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
    insert into GsInOutQuarter (Quarters, GoodsId, StorageNo, InQty, InCostSum, OutQty, OutCostSum)
    values (coalesce(substr(new.Dates, 1, 5) || printf('%02d', (substr(new.Dates, 6, 2) - 1) / 3 * 3 + 1), ''),
            coalesce(new.GoodsId, ''), coalesce(new.StorageNo, ''), coalesce(new.InQty, 0),
            coalesce(new.InCostSum, 0), coalesce(new.OutQty, 0), coalesce(new.OutCostSum, 0))
    on conflict (GoodsId, StorageNo, Quarters) do update set
        InQty = round(InQty + excluded.InQty, 4), InCostSum = round(InCostSum + excluded.InCostSum, 4),
        OutQty = round(OutQty + excluded.OutQty, 4), OutCostSum = round(OutCostSum + excluded.OutCostSum, 4);
end;

-- Likewise.
create trigger GsInOutQuarter_ZeroAdd after insert on GsInOutQuarter
when new.InQty = 0 and new.InCostSum = 0 and new.OutQty = 0 and new.OutCostSum = 0 begin
    delete from GsInOutQuarter where Quarters = new.Quarters and GoodsId = new.GoodsId and StorageNo = new.StorageNo;
end;
create trigger GsInOutQuarter_ZeroSet after update on GsInOutQuarter
when new.InQty = 0 and new.InCostSum = 0 and new.OutQty = 0 and new.OutCostSum = 0 begin
    delete from GsInOutQuarter where Quarters = new.Quarters and GoodsId = new.GoodsId and StorageNo = new.StorageNo;
end;

-- Money journal: one row per movement on a cash or bank account.
create table FundGetPayDlt (
    Id         integer primary key autoincrement,
    Dates      text,
    AccountNo  text(30) collate nocase,
    Brief      text(100),
    OriginalNo text(15) collate nocase,
    FundBillNo text(11) collate nocase,
    Name       text(100),
    GetSum     real default 0,
    PaySum     real default 0,
    Optype     text(10)
);
create index FundGetPayDlt_Bill on FundGetPayDlt (FundBillNo);
create index FundGetPayDlt_Account on FundGetPayDlt (AccountNo, Dates);
create index FundGetPayDlt_Dates on FundGetPayDlt (Dates);

-- Number prefix of each bill kind, by master table; read only.
create table BillType (
    BillCode text(20) collate nocase not null,
    BillType text(2)
);

-- ---------------------------------------------------------------------------------------------
-- Stock bills: a master table keyed by BillNo and a line table per kind.
-- Every bill's master table, stock or money, ends with ChangedBy, ChangedAt and ChangeMark: who
-- saved the bill last, when, and the mark that save left (a new one at every save).

-- Purchase bills.
create table GoodsIn (
    BillNo      text(11) collate nocase not null primary key,
    Dates       text,
    Supplier    text(15) collate nocase,
    Operationer text(15) collate nocase,
    Operator    text(30),
    OriginalNo  text(15) collate nocase,
    FormType    text(10),
    AZhe        real default 0,
    DecSum      real default 0,
    TotalSum    real default 0,
    PaySum      real default 0,
    AccountNo   text(30) collate nocase,
    FundBillNo  text(11) collate nocase,
    IfPay       integer default 0,
    Remarks     text(200),
    Confirms    integer default 0,
    ChangedBy   text(30),
    ChangedAt   text,
    ChangeMark  text
);
create index GoodsIn_Dates on GoodsIn (Dates);
create index GoodsIn_Supplier on GoodsIn (Supplier);

create table DetailGsIn (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(6) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Rebate    real default 0,
    TaxRate   real default 0,
    TaxSums   real default 0,
    Sums      real default 0,
    CostPrice real default 0,
    CostSum   real default 0,
    OrderNo   text(11) collate nocase,
    BackQty   real default 0,
    BackSum   real default 0,
    BCostsum  real default 0,
    ReMarks   text(200),
    ItemIndex integer default 0
);
-- A bill's lines of a goods item, in the order written: without table statistics the planner
-- would take the goods index for a statement naming both.
create index DetailGsIn_Bill on DetailGsIn (BillNo, GoodsId);
create index DetailGsIn_Goods on DetailGsIn (GoodsId);

-- Last purchase price and rebate per supplier and goods item.
create table SupplierPrice (
    GoodsId  text(15) collate nocase not null,
    Supplier text(15) collate nocase not null,
    Price    real default 0,
    Rebate   real default 0
);
create unique index SupplierPrice_Key on SupplierPrice (GoodsId, Supplier);

-- Sales bills.
create table GoodsOut (
    BillNo      text(11) collate nocase not null primary key,
    Dates       text,
    Client      text(15) collate nocase,
    Operationer text(15) collate nocase,
    Operator    text(30),
    OriginalNo  text(15) collate nocase,
    limitDay    integer default 0,
    PaySum      real default 0,
    IfPay       integer default 0,
    FundBillNo  text(11) collate nocase,
    AccountNo   text(30) collate nocase,
    FormType    text(10),
    DeliAddr    text(200),
    DecSum      real default 0,
    TotalSum    real default 0,
    AZhe        real default 0,
    Remarks     text(200),
    Confirms    integer default 0,
    ChangedBy   text(30),
    ChangedAt   text,
    ChangeMark  text
);
create index GoodsOut_Dates on GoodsOut (Dates);
create index GoodsOut_Client on GoodsOut (Client);
-- The day a bill falls due (its date and its days of credit), as QueryGetNot shows it: the open
-- bills of a period are found by it, whatever the years before.
create index GoodsOut_Due on GoodsOut (date(Dates, '+' || coalesce(limitDay, 0) || ' days'));

create table DetailGsO (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(6) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Rebate    real default 0,
    TaxRate   real default 0,
    TaxSums   real default 0,
    Sums      real default 0,
    CostPrice real default 0,
    CostSum   real default 0,
    OrderNo   text(11) collate nocase,
    BackQty   real default 0,
    BackSum   real default 0,
    BCostSum  real default 0,
    ReMarks   text(200),
    ItemIndex integer default 0
);
-- A bill's lines of a goods item, in the order written: without table statistics the planner
-- would take the goods index for a statement naming both.
create index DetailGsO_Bill on DetailGsO (BillNo, GoodsId);
create index DetailGsO_Goods on DetailGsO (GoodsId);

-- Last sales price and rebate per client and goods item.
create table ClientPrice (
    GoodsId text(15) collate nocase not null,
    Client  text(15) collate nocase not null,
    Price   real default 0,
    Rebate  real default 0
);
create unique index ClientPrice_Key on ClientPrice (GoodsId, Client);

-- Purchase returns.
create table GoodsInT (
    BillNo      text(11) collate nocase not null primary key,
    Dates       text,
    Supplier    text(15) collate nocase,
    Operationer text(15) collate nocase,
    Operator    text(30),
    OriginalNo  text(15) collate nocase,
    RefundType  integer default 0,
    BillInno    text(11) collate nocase,
    FundBillNo  text(11) collate nocase,
    AccountNo   text(30) collate nocase,
    TotalSum    real default 0,
    Remarks     text(200),
    Confirms    integer default 0,
    ChangedBy   text(30),
    ChangedAt   text,
    ChangeMark  text
);
create index GoodsInT_Dates on GoodsInT (Dates);
-- The returns of a purchase: a purchase is never dated after its earliest return.
create index GoodsInT_Purchase on GoodsInT (BillInno);

create table DetailGsInT (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(15) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Rebate    real default 0,
    TaxRate   real default 0,
    TaxSums   real default 0,
    Sums      real default 0,
    CostPrice real default 0,
    CostSum   real default 0,
    OldBillNo text(11) collate nocase,
    ReMarks   text(200),
    ItemIndex integer default 0
);
create index DetailGsInT_Bill on DetailGsInT (BillNo, GoodsId);
create index DetailGsInT_Old on DetailGsInT (OldBillNo);

-- Sales returns.
create table GoodsOutT (
    BillNo      text(11) collate nocase not null primary key,
    Dates       text,
    Client      text(15) collate nocase,
    Operationer text(15) collate nocase,
    Operator    text(30),
    OriginalNo  text(15) collate nocase,
    RefundType  integer default 0,
    BillOutNo   text(11) collate nocase,
    FundBillNo  text(11) collate nocase,
    AccountNo   text(30) collate nocase,
    TotalSum    real default 0,
    Remarks     text(200),
    Confirms    integer default 0,
    ChangedBy   text(30),
    ChangedAt   text,
    ChangeMark  text
);
create index GoodsOutT_Dates on GoodsOutT (Dates);
-- The returns of a sale: its re-costing values their stocks again.
create index GoodsOutT_Sale on GoodsOutT (BillOutNo);

create table DetailGsOutT (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(6) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Rebate    real default 0,
    TaxRate   real default 0,
    TaxSums   real default 0,
    Sums      real default 0,
    CostPrice real default 0,
    CostSum   real default 0,
    OldBillNo text(11) collate nocase,
    ReMarks   text(200),
    ItemIndex integer default 0
);
create index DetailGsOutT_Bill on DetailGsOutT (BillNo, GoodsId);
create index DetailGsOutT_Old on DetailGsOutT (OldBillNo);

-- Other goods in.
create table GoodsOtherIn (
    BillNo     text(11) collate nocase not null primary key,
    Dates      text,
    TypeIn     text(8),
    OriginalNo text(15) collate nocase,
    Remarks    text(200),
    Clerk      text(15) collate nocase,
    Operator   text(30),
    TotalSum   real default 0,
    Confirms   integer default 0,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsOtherIn_Dates on GoodsOtherIn (Dates);

create table DetailOtherIn (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(15) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Sums      real default 0,
    CostPrice real default 0,
    CostSum   real default 0,
    ReMarks   text(200),
    ItemIndex integer default 0
);
create index DetailOtherIn_Bill on DetailOtherIn (BillNo, GoodsId);

-- Other goods out.
create table GoodsOtherOut (
    BillNo     text(11) collate nocase not null primary key,
    Dates      text,
    TypeOut    text(8),
    OriginalNo text(15) collate nocase,
    Remarks    text(200),
    Clerk      text(15) collate nocase,
    Operator   text(30),
    TotalSum   real default 0,
    Confirms   integer default 0,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsOtherOut_Dates on GoodsOtherOut (Dates);

create table DetailOtherOut (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(15) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Sums      real default 0,
    CostPrice real default 0,
    CostSum   real default 0,
    ReMarks   text(200),
    ItemIndex integer default 0
);
create index DetailOtherOut_Bill on DetailOtherOut (BillNo, GoodsId);

-- Cost re-pricing; the storage is kept on the lines.
create table GoodsChgPrice (
    BillNo   text(11) collate nocase not null primary key,
    Dates    text,
    Operator text(30),
    Remarks  text(200),
    TotalSum real default 0,
    Confirms integer default 0,
    ChangedBy text(30),
    ChangedAt text,
    ChangeMark text
);
create index GoodsChgPrice_Dates on GoodsChgPrice (Dates);

create table DetailChgPrice (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(15) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Sums      real default 0,
    CostPrice real default 0,
    ReMarks   text(200),
    ItemIndex integer default 0
);
create index DetailChgPrice_Bill on DetailChgPrice (BillNo, GoodsId);

-- Transfers: both storages are kept on the lines.
create table GoodsMove (
    BillNo   text(11) collate nocase not null primary key,
    Dates    text,
    Operator text(30),
    Clerk    text(15) collate nocase,
    TotalSum real default 0,
    Remarks  text(200),
    Confirms integer default 0,
    ChangedBy text(30),
    ChangedAt text,
    ChangeMark text
);
create index GoodsMove_Dates on GoodsMove (Dates);

-- AtCost 1: the transfer line brings its out cost into the in storage (it was at the default
-- price), also when that cost is valued again; 0: it brings its amount.
create table DetailGsM (
    Id         integer primary key autoincrement,
    BillNo     text(11) collate nocase,
    GoodsId    text(15) collate nocase,
    StorageNo1 text(6) collate nocase,
    StorageNo2 text(6) collate nocase,
    Quantity   real default 0,
    Price      real default 0,
    Sums       real default 0,
    CostPrice  real default 0,
    CostSum    real default 0,
    ReMarks    text(200),
    ItemIndex  integer default 0,
    AtCost     integer default 0
);
create index DetailGsM_Bill on DetailGsM (BillNo, GoodsId);

-- Stock-takes.
create table GoodsCheck (
    BillNo   text(11) collate nocase not null primary key,
    Dates    text,
    Operator text(30),
    Clerk    text(15) collate nocase,
    TotalSum real default 0,
    Remarks  text(200),
    Confirms integer default 0,
    ChangedBy text(30),
    ChangedAt text,
    ChangeMark text
);
create index GoodsCheck_Dates on GoodsCheck (Dates);

create table DetailGsC (
    Id        integer primary key autoincrement,
    BillNo    text(11) collate nocase,
    GoodsId   text(15) collate nocase,
    StorageNo text(15) collate nocase,
    Quantity1 real default 0,
    Quantity2 real default 0,
    Quantity  real default 0,
    Price     real default 0,
    Sums      real default 0,
    ReMarks   text(200),
    ItemIndex integer default 0
);
create index DetailGsC_Bill on DetailGsC (BillNo, GoodsId);

-- Opening stock entries; ChangeMark is left by every write of an entry, as a bill's change mark.
create table FirstStock (
    Id        integer primary key autoincrement,
    GoodsId   text(15) collate nocase,
    StorageNo text(6) collate nocase,
    Quantity  real default 0,
    Price     real default 0,
    Sums      real default 0,
    Remark    text(200),
    ChangeMark text
);
create index FirstStock_Goods on FirstStock (GoodsId, StorageNo);

-- Purchase orders: only read, and their received quantities kept, by the purchase bill.
create table GoodsInOrder (
    BillNo      text(11) collate nocase not null primary key,
    Dates       text,
    Supplier    text(15) collate nocase,
    Operationer text(15) collate nocase,
    Operator    text(30),
    GiveDate    text,
    PaySum      real default 0,
    AccountNo   text(30) collate nocase,
    FundBillNo  text(11) collate nocase,
    Remarks     text(200),
    Confirms    integer default 0
);

create table DetailInOrder (
    Id         integer primary key autoincrement,
    BillNo     text(11) collate nocase,
    GoodsId    text(15) collate nocase,
    Quantity   real default 0,
    BeQuantity real default 0,
    Price      real default 0,
    Rebate     real default 0,
    TaxRate    real default 0,
    TaxSums    real default 0,
    Sums       real default 0,
    Remarks    text(200)
);
create index DetailInOrder_Bill on DetailInOrder (BillNo, GoodsId);

-- Sales orders: likewise for the sales bill.
create table GoodsOutOrder (
    BillNo      text(11) collate nocase not null primary key,
    Dates       text,
    Client      text(15) collate nocase,
    Operationer text(15) collate nocase,
    Operator    text(30),
    GiveDate    text,
    PaySum      real default 0,
    AccountNo   text(30) collate nocase,
    FundBillNo  text(11) collate nocase,
    Remarks     text(200),
    Confirms    integer default 0
);

create table DetailOutOrder (
    Id         integer primary key autoincrement,
    BillNo     text(11) collate nocase,
    GoodsId    text(15) collate nocase,
    Quantity   real default 0,
    BeQuantity real default 0,
    Price      real default 0,
    Rebate     real default 0,
    TaxRate    real default 0,
    TaxSums    real default 0,
    Sums       real default 0,
    Remarks    text(200)
);
create index DetailOutOrder_Bill on DetailOutOrder (BillNo, GoodsId);

-- ---------------------------------------------------------------------------------------------
-- Money bills.

-- Receipts from clients.
create table GoodsGet (
    FundBillNo text(11) collate nocase not null primary key,
    Dates      text,
    Client     text(15) collate nocase,
    PayType    text(6),
    PaySum     real default 0,
    AccountNo  text(30) collate nocase,
    Clerk      text(15) collate nocase,
    Operator   text(30),
    OriginalNo text(15) collate nocase,
    Remarks    text(200),
    Confirms   integer default 0,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsGet_Dates on GoodsGet (Dates);
create index GoodsGet_Client on GoodsGet (Client);

create table DetailGet (
    Id         integer primary key autoincrement,
    FundBillNo text(11) collate nocase,
    BillNo     text(11) collate nocase,
    ThisPay    real default 0,
    ThisDecSum real default 0,
    Settle     integer default 0
);
create index DetailGet_Fund on DetailGet (FundBillNo);
create index DetailGet_Bill on DetailGet (BillNo);

-- Payments to suppliers.
create table GoodsPay (
    FundBillNo text(11) collate nocase not null primary key,
    Dates      text,
    Supplier   text(15) collate nocase,
    PayType    text(6),
    PaySum     real default 0,
    AccountNo  text(30) collate nocase,
    Clerk      text(15) collate nocase,
    Operator   text(30),
    OriginalNo text(15) collate nocase,
    Remarks    text(200),
    Confirms   integer default 0,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsPay_Dates on GoodsPay (Dates);
create index GoodsPay_Supplier on GoodsPay (Supplier);

create table DetailPay (
    Id         integer primary key autoincrement,
    FundBillNo text(11) collate nocase,
    BillNo     text(11) collate nocase,
    ThisPay    real default 0,
    ThisDecSum real default 0,
    Settle     integer default 0,
    ItemIndex  integer default 0
);
create index DetailPay_Fund on DetailPay (FundBillNo);
create index DetailPay_Bill on DetailPay (BillNo);

-- Fee bills.
create table GoodsFare (
    FundBillNo text(11) collate nocase not null primary key,
    Dates      text,
    FareSum    real default 0,
    Clerk      text(15) collate nocase,
    OriginalNo text(15) collate nocase,
    Operator   text(30),
    Confirms   integer default 0,
    Remarks    text(200),
    AccountNo  text(30) collate nocase,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsFare_Dates on GoodsFare (Dates);

create table DetailFare (
    Id         integer primary key autoincrement,
    FundBillNo text(11) collate nocase,
    FareId     text(100) collate nocase,
    ItemSum    real default 0,
    Brief      text(200)
);
create index DetailFare_Fund on DetailFare (FundBillNo);

-- Other income bills.
create table GoodsInCome (
    FundBillNo text(11) collate nocase not null primary key,
    Dates      text,
    FareSum    real default 0,
    Clerk      text(15) collate nocase,
    OriginalNo text(15) collate nocase,
    Operator   text(30),
    Confirms   integer default 0,
    Remarks    text(200),
    AccountNo  text(30) collate nocase,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsInCome_Dates on GoodsInCome (Dates);

create table DetailInCome (
    Id         integer primary key autoincrement,
    FundBillNo text(11) collate nocase,
    FareId     text(100) collate nocase,
    ItemSum    real default 0,
    Brief      text(200)
);
create index DetailInCome_Fund on DetailInCome (FundBillNo);

-- Other expense bills.
create table GoodsOutCome (
    FundBillNo text(11) collate nocase not null primary key,
    Dates      text,
    FareSum    real default 0,
    Clerk      text(15) collate nocase,
    OriginalNo text(15) collate nocase,
    Operator   text(30),
    Confirms   integer default 0,
    Remarks    text(200),
    AccountNo  text(30) collate nocase,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsOutCome_Dates on GoodsOutCome (Dates);

create table DetailOutCome (
    Id         integer primary key autoincrement,
    FundBillNo text(11) collate nocase,
    FareId     text(100) collate nocase,
    ItemSum    real default 0,
    Brief      text(200)
);
create index DetailOutCome_Fund on DetailOutCome (FundBillNo);

-- Bank deposits and withdrawals between two accounts.
create table GoodsBank (
    FundBillNo text(11) collate nocase not null primary key,
    Dates      text,
    Sums       real default 0,
    AccountNo1 text(30) collate nocase,
    AccountNo2 text(30) collate nocase,
    Clerk      text(15) collate nocase,
    OriginalNo text(11) collate nocase,
    Operator   text(30),
    Remarks    text(200),
    Confirms   integer default 0,
    ChangedBy  text(30),
    ChangedAt  text,
    ChangeMark text
);
create index GoodsBank_Dates on GoodsBank (Dates);

-- Print templates of the bill kinds: file Report/<ReportCode>.rmf, started from the class's
-- Report/<ReportClass>.rmf. A code names one file, so it is unique.
create table Reportbill (
    OrderId     integer,
    ReportName  text(50),
    ReportClass text(30) collate nocase,
    ReportCode  text(40) collate nocase
);
create index Reportbill_Class on Reportbill (ReportClass, OrderId);
create unique index Reportbill_Code on Reportbill (ReportCode);

-- ---------------------------------------------------------------------------------------------
-- Master tables of staff, money-bill texts, currencies, and the monthly debt and account tables
-- that renames and deletes of partners and accounts look at.

-- Departments, identified by their name (at most 6 GBK bytes).
create table Department (
    Id      text(6) collate nocase not null primary key,
    Remarks text(200)
);

-- Employees; bills name them in Operationer or Clerk.
create table Operationer (
    AutoId       integer primary key autoincrement,
    Id           text(15) collate nocase not null,
    Name         text(10),
    Sax          text(2),
    Department   text(20) collate nocase,
    Yearmonth    text(6),
    Tel          text(25),
    Htel         text(13),
    Posi         text(20),
    Addr         text(200),
    CardId       text(20),
    Type         text(20),
    InDate       text,
    ContractDate text,
    IsStop       integer default 0
);
create unique index Operationer_Id on Operationer (Id);

-- Fee items of the fee bills. The text is the entry; an edit may repeat another entry's text,
-- so rows are told apart by AutoId.
create table Fare (
    AutoId integer primary key autoincrement,
    Id     text(100) collate nocase,
    Type   text(4)
);
create index Fare_Id on Fare (Id);

-- Preset summary texts of bill lines.
create table BriefSet (
    AutoId integer primary key autoincrement,
    Id     text(200) collate nocase not null
);
create index BriefSet_Id on BriefSet (Id);

-- Other income ("收入") and expense ("支出") items.
create table OtherType (
    AutoId integer primary key autoincrement,
    Id     text(100) collate nocase not null,
    Type   text(4)
);
create index OtherType_Id on OtherType (Id, Type);

-- Currencies and their exchange rates.
create table MoneySort (
    Id     text(10) collate nocase not null primary key,
    ExRate real default 0
);

-- Payment modes; kept and cleared with the other master tables.
create table PayMode (
    Id text(20) collate nocase not null primary key
);

-- Debt of every client and every supplier per closed month (one of Client, Supplier is set).
create table MonAccount (
    ID        integer primary key autoincrement,
    Years     integer,
    Months    integer,
    Dates     text,
    Client    text(15) collate nocase default '',
    Supplier  text(15) collate nocase default '',
    firNotpay real default 0,
    TotalPay  real default 0,
    BePay     real default 0,
    NotPay    real default 0
);
create index MonAccount_Client on MonAccount (Client, Years, Months);
create index MonAccount_Supplier on MonAccount (Supplier, Years, Months);

-- Closing balance of every cash and bank account per closed month.
create table MonBalance (
    ID        integer primary key autoincrement,
    Years     integer,
    Months    integer,
    AccountNo text(30) collate nocase,
    FirstSum  real default 0,
    GetSum    real default 0,
    PaySum    real default 0,
    LastSum   real default 0
);
create index MonBalance_Account on MonBalance (AccountNo, Years, Months);

-- The goods the pickers offer: one row per goods item, stopped items marked by IsStop.
create view QueryGoods as
    select Id, Id1, Name, Unit, SortCode, Factory, Package, Positions, SortName, Supplier,
           py as PY, wb as WB, wbh as WBH, coalesce(IsStop, 0) as IsStop
    from Goods;

-- Balance adjustments of cash and bank accounts: Sums is the new balance less the old.
create table DltAccount (
    Id        integer primary key autoincrement,
    AccountId text(30) collate nocase,
    Sums      real default 0,
    Dates     text
);
create index DltAccount_Account on DltAccount (AccountId, Dates);

-- =============================================================================================
-- Saved queries of the reports and bill printing (views). Plain views only; the ones with
-- parameters are registered in code. Columns are named as the reports and print templates read
-- them.

-- Purchase bill lines with their bill, goods, supplier, storage and employee. Remarks is the
-- line's (bill printing reads the line columns by name), BillRemarks the bill's.
create view QueryInDlt as
    select a.Dates, a.BillNo, a.Supplier, p.Name as SupplierName, p.Contact, p.Tel, p.Addr,
           p.Fax, a.Operationer, o.Name as OperationerName, a.Operator, a.OriginalNo,
           a.FormType, a.AccountNo, a.FundBillNo, a.IfPay, a.PaySum, a.DecSum, a.TotalSum,
           a.AZhe, a.Remarks as BillRemarks, a.Confirms, d.Id as LineId, d.ItemIndex,
           d.GoodsId, g.Name as GoodsName, g.Id1, g.Unit, g.SortCode, g.SortName, g.Barcode,
           g.Factory, g.Package, g.Positions, d.StorageNo, s.Name as StorageName, d.Quantity,
           d.Price, d.Rebate, d.TaxRate, d.TaxSums, d.Sums, d.CostPrice, d.CostSum, d.OrderNo,
           d.BackQty, d.BackSum, d.BCostsum as BCostSum, d.ReMarks as Remarks
    from GoodsIn a
    join DetailGsIn d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Supplier p on p.Id = a.Supplier
    left join Storage s on s.Id = d.StorageNo
    left join Operationer o on o.Id = a.Operationer;

-- Sales bill lines likewise; AvePrice is the line's unit cost.
create view QueryOutDlt as
    select a.Dates, a.BillNo, a.Client, p.Name as ClientName, p.Contact, p.Tel, p.Addr, p.Fax,
           a.Operationer, o.Name as OperationerName, a.Operator, a.OriginalNo, a.FormType,
           a.DeliAddr, a.limitDay, a.AccountNo, a.FundBillNo, a.IfPay, a.PaySum, a.DecSum,
           a.TotalSum, a.AZhe, a.Remarks as BillRemarks, a.Confirms, d.Id as LineId, d.ItemIndex,
           d.GoodsId,
           g.Name as GoodsName, g.Id1, g.Unit, g.SortCode, g.SortName, g.Barcode, g.Factory,
           g.Package, g.Positions, d.StorageNo, s.Name as StorageName, d.Quantity, d.Price,
           d.Rebate, d.TaxRate, d.TaxSums, d.Sums, d.CostPrice, d.CostSum,
           d.CostPrice as AvePrice, d.OrderNo, d.BackQty, d.BackSum, d.BCostSum,
           d.ReMarks as Remarks
    from GoodsOut a
    join DetailGsO d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Client p on p.Id = a.Client
    left join Storage s on s.Id = d.StorageNo
    left join Operationer o on o.Id = a.Operationer;

-- What clients owe, one row per movement of the debt: the opening debt (FirstOwe, once per
-- client), each sales bill (TotalSum: its lines less its discount), each sales return (minus
-- its total) and each receipt (PaySum; a direct refund is a negative receipt), with the
-- settlement discount it gave on the opening debt as a row of its own. Receipts that only move
-- an advance onto bills, or offset a return already counted, change no debt.
-- TotalSum - PaySum summed over a client's rows is what the client still owes.
create view QueryGetAcct as
    select Id as Client, coalesce(FirstDate, '') as Dates, '' as BillNo,
           '期初欠收' as Brief, coalesce(FirstOwe, 0) as FirstOwe, 0.0 as TotalSum,
           0.0 as PaySum
    from Client
    union all
    select a.Client, a.Dates, a.BillNo, '销售', 0.0,
           coalesce((select sum(d.Sums) from DetailGsO d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0),
           0.0
    from GoodsOut a
    union all
    select a.Client, a.Dates, a.BillNo, '销售退货', 0.0, -coalesce(a.TotalSum, 0), 0.0
    from GoodsOutT a
    union all
    select m.Client, m.Dates, m.FundBillNo, m.PayType, 0.0, 0.0, coalesce(m.PaySum, 0)
    from GoodsGet m
    where m.PayType not in ('预收转应收', '退货冲应收')
    union all
    select m.Client, m.Dates, m.FundBillNo, '期初欠收优惠', 0.0, 0.0, l.ThisDecSum
    from DetailGet l join GoodsGet m on m.FundBillNo = l.FundBillNo
    where l.BillNo = '期初欠收' and coalesce(l.ThisDecSum, 0) <> 0;

-- What is owed to suppliers, built as QueryGetAcct.
create view QueryPayAcct as
    select Id as Supplier, coalesce(FirstDate, '') as Dates, '' as BillNo,
           '期初欠付' as Brief, coalesce(FirstOwe, 0) as FirstOwe, 0.0 as TotalSum,
           0.0 as PaySum
    from Supplier
    union all
    select a.Supplier, a.Dates, a.BillNo, '进货', 0.0,
           coalesce((select sum(d.Sums) from DetailGsIn d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0),
           0.0
    from GoodsIn a
    union all
    select a.Supplier, a.Dates, a.BillNo, '进货退货', 0.0, -coalesce(a.TotalSum, 0), 0.0
    from GoodsInT a
    union all
    select m.Supplier, m.Dates, m.FundBillNo, m.PayType, 0.0, 0.0, coalesce(m.PaySum, 0)
    from GoodsPay m
    where m.PayType not in ('预付转应付', '退货冲应付')
    union all
    select m.Supplier, m.Dates, m.FundBillNo, '期初欠付优惠', 0.0, 0.0, l.ThisDecSum
    from DetailPay l join GoodsPay m on m.FundBillNo = l.FundBillNo
    where l.BillNo = '期初欠付' and coalesce(l.ThisDecSum, 0) <> 0;

-- The stock ledger with the goods and storage names; a stock's history is in the order
-- (Dates, Seq, ItemIndex, Id).
create view QueryInOutDlt as
    select l.Id, l.Dates, l.BillNo, l.OpType, l.GoodsId, g.Name as GoodsName, g.Unit,
           g.SortCode, l.StorageNo, s.Name as StorageName, l.InQty, l.InPrice, l.InCostSum,
           l.InSum, l.OutQty, l.OutPrice, l.OutCostSum, l.OutSum, l.Brief, l.ItemIndex, l.Seq
    from GsInOutDlt l
    left join Goods g on g.Id = l.GoodsId
    left join Storage s on s.Id = l.StorageNo;

-- Current balance of every cash and bank account.
create view StkGetPayTotal3 as
    select Id, coalesce(BalanceSum, 0) as BalanceSum, coalesce(FirstSum, 0) as FirstSum
    from AccountSet;

-- Purchase return lines.
create view Queryinback as
    select a.Dates, a.Supplier, p.Name as SupplierName, a.Operationer, o.Name as OperationerName,
           a.Operator, a.OriginalNo, a.RefundType, a.BillInno, a.FundBillNo, a.AccountNo,
           a.TotalSum, a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode,
           g.Barcode, s.Name as StorageName
    from GoodsInT a
    join DetailGsInT d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Supplier p on p.Id = a.Supplier
    left join Storage s on s.Id = d.StorageNo
    left join Operationer o on o.Id = a.Operationer;

-- Sales return lines.
create view QueryOutBack as
    select a.Dates, a.Client, p.Name as ClientName, a.Operationer, o.Name as OperationerName,
           a.Operator, a.OriginalNo, a.RefundType, a.BillOutNo, a.FundBillNo, a.AccountNo,
           a.TotalSum, a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode,
           g.Barcode, s.Name as StorageName
    from GoodsOutT a
    join DetailGsOutT d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Client p on p.Id = a.Client
    left join Storage s on s.Id = d.StorageNo
    left join Operationer o on o.Id = a.Operationer;

-- Sales lines with their cost (CostSum) and the cost of what came back (BCostSum).
create view QueryOutGain as
    select * from QueryOutDlt;

-- Transfer lines with both storages' names.
create view QueryMove as
    select a.Dates, a.Operator, a.Clerk, o.Name as ClerkName, a.TotalSum,
           a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode, g.Barcode,
           s1.Name as StorageName1, s2.Name as StorageName2
    from GoodsMove a
    join DetailGsM d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Storage s1 on s1.Id = d.StorageNo1
    left join Storage s2 on s2.Id = d.StorageNo2
    left join Operationer o on o.Id = a.Clerk;

-- Other goods-in lines.
create view QueryOtherIn as
    select a.Dates, a.TypeIn, a.OriginalNo, a.Operator, a.Clerk, o.Name as ClerkName,
           a.TotalSum, a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode,
           g.Barcode, s.Name as StorageName
    from GoodsOtherIn a
    join DetailOtherIn d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Storage s on s.Id = d.StorageNo
    left join Operationer o on o.Id = a.Clerk;

-- Other goods-out lines.
create view QueryOtherOut as
    select a.Dates, a.TypeOut, a.OriginalNo, a.Operator, a.Clerk, o.Name as ClerkName,
           a.TotalSum, a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode,
           g.Barcode, s.Name as StorageName
    from GoodsOtherOut a
    join DetailOtherOut d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Storage s on s.Id = d.StorageNo
    left join Operationer o on o.Id = a.Clerk;

-- Stock-take lines: Quantity1 the book quantity, Quantity2 the counted one.
create view Querycheck as
    select a.Dates, a.Operator, a.Clerk, o.Name as ClerkName, a.TotalSum,
           a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode, g.Barcode,
           s.Name as StorageName
    from GoodsCheck a
    join DetailGsC d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Storage s on s.Id = d.StorageNo
    left join Operationer o on o.Id = a.Clerk;

-- Cost re-pricing lines, with what the books re-priced at the line's moment (its ledger row):
-- RepricedQty the quantity its date held, at most the quantity asked (none held, none
-- re-priced), CostSum the change of the stock value booked; empty without a ledger row.
create view QueryChgPrice as
    select a.Dates, a.Operator, a.TotalSum, a.Remarks as BillRemarks, d.*,
           g.Name as GoodsName, g.Unit, g.SortCode, g.Barcode, s.Name as StorageName,
           max(min(d.Quantity, l.QtyAfter), 0) as RepricedQty, l.InCostSum as CostSum
    from GoodsChgPrice a
    join DetailChgPrice d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Storage s on s.Id = d.StorageNo
    left join GsInOutDlt l on l.BillNo = d.BillNo and l.GoodsId = d.GoodsId
        and l.StorageNo = d.StorageNo and l.ItemIndex = d.ItemIndex;

-- Purchase and sales order lines.
create view QueryInOrder as
    select a.Dates, a.Supplier, p.Name as SupplierName, a.Operationer,
           o.Name as OperationerName, a.Operator, a.GiveDate, a.PaySum, a.AccountNo,
           a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode, g.Barcode
    from GoodsInOrder a
    join DetailInOrder d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Supplier p on p.Id = a.Supplier
    left join Operationer o on o.Id = a.Operationer;

create view QueryOutOrder as
    select a.Dates, a.Client, p.Name as ClientName, a.Operationer,
           o.Name as OperationerName, a.Operator, a.GiveDate, a.PaySum, a.AccountNo,
           a.Remarks as BillRemarks, d.*, g.Name as GoodsName, g.Unit, g.SortCode, g.Barcode
    from GoodsOutOrder a
    join DetailOutOrder d on d.BillNo = a.BillNo
    left join Goods g on g.Id = d.GoodsId
    left join Client p on p.Id = a.Client
    left join Operationer o on o.Id = a.Operationer;

-- Stock on hand per goods item and storage with the goods' prices and usual supplier.
create view Querystock as
    select k.GoodsId, g.Name as GoodsName, g.Unit, g.SortCode, g.Package, g.Positions,
           g.Factory, g.Supplier, p.Name as SupplierName, k.StorageNo, s.Name as StorageName,
           k.Quantity, k.CostPrice, k.CostSum, g.InPrice, g.LastInPrice, g.BatchPrice,
           g.SinglePrice, g.SalePrice1, g.SalePrice2
    from GoodsStock k
    left join Goods g on g.Id = k.GoodsId
    left join Storage s on s.Id = k.StorageNo
    left join Supplier p on p.Id = g.Supplier;

-- Opening stock entries with the goods and storage names (written through FirstStock).
create view QueryFirstStock as
    select f.Id, f.GoodsId, g.Name as GoodsName, g.Unit, g.SortCode, f.StorageNo,
           s.Name as StorageName, f.Quantity, f.Price, f.Sums, f.Remark
    from FirstStock f
    left join Goods g on g.Id = f.GoodsId
    left join Storage s on s.Id = f.StorageNo;

-- Sales bills with what is still owed on each: TotalSum the lines less the discount, BackSum
-- what returns offset against the bill, PaySum what receipts settled; Dates is the due date. A
-- client's opening debt is the row "期初欠收", less the settlement discounts given on it.
create view QueryGetNot as
    select a.BillNo, date(a.Dates, '+' || coalesce(a.limitDay, 0) || ' days') as Dates,
           a.Dates as BillDate, a.Client, p.Name, p.SortCode,
           coalesce((select sum(d.Sums) from DetailGsO d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0) as TotalSum,
           coalesce((select sum(l.ThisPay) from DetailGet l join GoodsGet m
                         on m.FundBillNo = l.FundBillNo
                     where l.BillNo = a.BillNo and m.PayType = '退货冲应收'), 0) as BackSum,
           coalesce((select sum(l.ThisPay) from DetailGet l join GoodsGet m
                         on m.FundBillNo = l.FundBillNo
                     where l.BillNo = a.BillNo and m.PayType <> '退货冲应收'), 0) as PaySum
    from GoodsOut a
    left join Client p on p.Id = a.Client
    union all
    select '期初欠收', coalesce(p.FirstDate, ''), coalesce(p.FirstDate, ''), p.Id, p.Name,
           p.SortCode, coalesce(p.FirstOwe, 0)
               - coalesce((select sum(l.ThisDecSum) from DetailGet l join GoodsGet m
                               on m.FundBillNo = l.FundBillNo
                           where l.BillNo = '期初欠收' and m.Client = p.Id), 0), 0.0,
           coalesce((select sum(l.ThisPay) from DetailGet l join GoodsGet m
                         on m.FundBillNo = l.FundBillNo
                     where l.BillNo = '期初欠收' and m.Client = p.Id), 0)
    from Client p
    where coalesce(p.FirstOwe, 0) <> 0;

-- Purchase bills likewise; the opening row is "期初欠付".
create view QueryPayNot as
    select a.BillNo, a.Dates, a.Dates as BillDate, a.Supplier, p.Name, p.SortCode,
           coalesce((select sum(d.Sums) from DetailGsIn d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0) as TotalSum,
           coalesce((select sum(l.ThisPay) from DetailPay l join GoodsPay m
                         on m.FundBillNo = l.FundBillNo
                     where l.BillNo = a.BillNo and m.PayType = '退货冲应付'), 0) as BackSum,
           coalesce((select sum(l.ThisPay) from DetailPay l join GoodsPay m
                         on m.FundBillNo = l.FundBillNo
                     where l.BillNo = a.BillNo and m.PayType <> '退货冲应付'), 0) as PaySum
    from GoodsIn a
    left join Supplier p on p.Id = a.Supplier
    union all
    select '期初欠付', coalesce(p.FirstDate, ''), coalesce(p.FirstDate, ''), p.Id, p.Name,
           p.SortCode, coalesce(p.FirstOwe, 0)
               - coalesce((select sum(l.ThisDecSum) from DetailPay l join GoodsPay m
                               on m.FundBillNo = l.FundBillNo
                           where l.BillNo = '期初欠付' and m.Supplier = p.Id), 0), 0.0,
           coalesce((select sum(l.ThisPay) from DetailPay l join GoodsPay m
                         on m.FundBillNo = l.FundBillNo
                     where l.BillNo = '期初欠付' and m.Supplier = p.Id), 0)
    from Supplier p
    where coalesce(p.FirstOwe, 0) <> 0;

-- The movements of a client's account: sales raise it (GetSum), returns and receipts lower it
-- (PaySum; a cash refund is a negative receipt). Moving an advance onto bills, or offsetting a
-- return already counted, is no movement.
create view QueryGetAcctDlt as
    select a.Client, a.Dates, a.OriginalNo, '销售' as Brief,
           coalesce((select sum(d.Sums) from DetailGsO d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0) as GetSum,
           0.0 as PaySum, a.BillNo as FundBillNo
    from GoodsOut a
    union all
    select a.Client, a.Dates, a.OriginalNo, '销售退货', 0.0, coalesce(a.TotalSum, 0), a.BillNo
    from GoodsOutT a
    union all
    select m.Client, m.Dates, m.OriginalNo, m.PayType, 0.0, coalesce(m.PaySum, 0), m.FundBillNo
    from GoodsGet m
    where m.PayType not in ('预收转应收', '退货冲应收')
    union all
    select m.Client, m.Dates, m.OriginalNo, '期初欠收优惠', 0.0, l.ThisDecSum, m.FundBillNo
    from DetailGet l join GoodsGet m on m.FundBillNo = l.FundBillNo
    where l.BillNo = '期初欠收' and coalesce(l.ThisDecSum, 0) <> 0;

create view QueryPayAcctDlt as
    select a.Supplier, a.Dates, a.OriginalNo, '进货' as Brief,
           coalesce((select sum(d.Sums) from DetailGsIn d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0) as GetSum,
           0.0 as PaySum, a.BillNo as FundBillNo
    from GoodsIn a
    union all
    select a.Supplier, a.Dates, a.OriginalNo, '进货退货', 0.0, coalesce(a.TotalSum, 0), a.BillNo
    from GoodsInT a
    union all
    select m.Supplier, m.Dates, m.OriginalNo, m.PayType, 0.0, coalesce(m.PaySum, 0),
           m.FundBillNo
    from GoodsPay m
    where m.PayType not in ('预付转应付', '退货冲应付')
    union all
    select m.Supplier, m.Dates, m.OriginalNo, '期初欠付优惠', 0.0, l.ThisDecSum, m.FundBillNo
    from DetailPay l join GoodsPay m on m.FundBillNo = l.FundBillNo
    where l.BillNo = '期初欠付' and coalesce(l.ThisDecSum, 0) <> 0;

-- Every document of a client or supplier: bills, returns and money bills with their amounts.
create view QueryClientAcct as
    select a.Dates, a.BillNo, a.Client, p.Name as ClientName, '销售' as Optype,
           coalesce((select sum(d.Sums) from DetailGsO d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0) as TotalSum
    from GoodsOut a
    left join Client p on p.Id = a.Client
    union all
    select a.Dates, a.BillNo, a.Client, p.Name, '销售退货', coalesce(a.TotalSum, 0)
    from GoodsOutT a
    left join Client p on p.Id = a.Client
    union all
    select m.Dates, m.FundBillNo, m.Client, p.Name, m.PayType, coalesce(m.PaySum, 0)
    from GoodsGet m
    left join Client p on p.Id = m.Client;

create view QuerySupplierAcct as
    select a.Dates, a.BillNo, a.Supplier, p.Name as SupplierName, '进货' as Optype,
           coalesce((select sum(d.Sums) from DetailGsIn d where d.BillNo = a.BillNo), 0)
               - coalesce(a.DecSum, 0) as TotalSum
    from GoodsIn a
    left join Supplier p on p.Id = a.Supplier
    union all
    select a.Dates, a.BillNo, a.Supplier, p.Name, '进货退货', coalesce(a.TotalSum, 0)
    from GoodsInT a
    left join Supplier p on p.Id = a.Supplier
    union all
    select m.Dates, m.FundBillNo, m.Supplier, p.Name, m.PayType, coalesce(m.PaySum, 0)
    from GoodsPay m
    left join Supplier p on p.Id = m.Supplier;

-- Receipt and payment lines: one row per settled bill, or the whole amount of a bill without
-- lines (an advance).
create view QueryGet as
    select m.Dates, m.FundBillNo, m.Client, p.Name, m.PayType,
           coalesce(l.ThisPay, m.PaySum, 0) as PaySum, l.BillNo, m.AccountNo, m.Clerk,
           m.Operator, m.OriginalNo, m.Remarks
    from GoodsGet m
    left join DetailGet l on l.FundBillNo = m.FundBillNo
    left join Client p on p.Id = m.Client;

create view QueryPay as
    select m.Dates, m.FundBillNo, m.Supplier, p.Name, m.PayType,
           coalesce(l.ThisPay, m.PaySum, 0) as PaySum, l.BillNo, m.AccountNo, m.Clerk,
           m.Operator, m.OriginalNo, m.Remarks
    from GoodsPay m
    left join DetailPay l on l.FundBillNo = m.FundBillNo
    left join Supplier p on p.Id = m.Supplier;

-- Fee, other income and other expense lines with the clerk's name.
create view QueryFare as
    select m.Dates, m.FundBillNo, l.FareId, l.ItemSum, l.Brief, m.Clerk, o.Name as ClerkName,
           m.Operator, m.AccountNo, m.OriginalNo, m.Remarks
    from GoodsFare m
    join DetailFare l on l.FundBillNo = m.FundBillNo
    left join Operationer o on o.Id = m.Clerk;

create view QueryOutcome as
    select m.Dates, m.FundBillNo, l.FareId, l.ItemSum, l.Brief, m.Clerk, o.Name as ClerkName,
           m.Operator, m.AccountNo, m.OriginalNo, m.Remarks
    from GoodsOutCome m
    join DetailOutCome l on l.FundBillNo = m.FundBillNo
    left join Operationer o on o.Id = m.Clerk;

-- Income lines (Itemsum) and expense lines (Itemsumz) side by side.
create view QueryIncome as
    select m.Dates, m.FundBillNo, l.FareId, l.ItemSum as Itemsum, 0.0 as Itemsumz, l.Brief,
           m.Clerk, o.Name as ClerkName, m.Operator, m.AccountNo, m.OriginalNo, m.Remarks
    from GoodsInCome m
    join DetailInCome l on l.FundBillNo = m.FundBillNo
    left join Operationer o on o.Id = m.Clerk
    union all
    select m.Dates, m.FundBillNo, l.FareId, 0.0, l.ItemSum, l.Brief, m.Clerk, o.Name,
           m.Operator, m.AccountNo, m.OriginalNo, m.Remarks
    from GoodsOutCome m
    join DetailOutCome l on l.FundBillNo = m.FundBillNo
    left join Operationer o on o.Id = m.Clerk;

-- Bank deposits and withdrawals with the clerk's name.
create view QueryBank as
    select b.FundBillNo, b.Dates, b.Sums, b.AccountNo1, b.AccountNo2, b.OriginalNo, b.Clerk,
           o.Name as ClerkName, b.Remarks, b.Operator
    from GoodsBank b
    left join Operationer o on o.Id = b.Clerk;

-- The debt views look up one partner's returns; the order views read a period.
create index GoodsOutT_Client on GoodsOutT (Client);
create index GoodsInT_Supplier on GoodsInT (Supplier);
create index GoodsInOrder_Dates on GoodsInOrder (Dates);
create index GoodsOutOrder_Dates on GoodsOutOrder (Dates);

-- ---------------------------------------------------------------------------------------------
-- What clients and suppliers owe per month (yyyy-MM): Owed the debt the month's bills made
-- (sales or purchases less their discount, less returns), Paid what receipts or payments took
-- off it, as QueryGetAcct and QueryPayAcct count them. Triggers on the bills keep it, whatever
-- the order in which a bill's master and lines are written or deleted, so that the debt
-- summaries read whole months here and only the rows of their own period.
create table DebtMonth (
    Kind    text(1) not null,
    Partner text(15) collate nocase not null,
    Months  text(7) not null,
    Owed    real default 0,
    Paid    real default 0
);
create unique index DebtMonth_Key on DebtMonth (Kind, Partner, Months);

-- What each partner's months add up to, kept from DebtMonth: a period's opening debt is this less
-- the months from its start on, so that it reads as few rows however many years the set keeps.
create table DebtTotal (
    Kind    text(1) not null,
    Partner text(15) collate nocase not null,
    Owed    real default 0,
    Paid    real default 0
);
create unique index DebtTotal_Key on DebtTotal (Kind, Partner);

create trigger DebtMonth_TotalAdd after insert on DebtMonth begin
    insert into DebtTotal (Kind, Partner, Owed, Paid)
        values (new.Kind, new.Partner, coalesce(new.Owed, 0), coalesce(new.Paid, 0))
        on conflict (Kind, Partner) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DebtMonth_TotalRemove after delete on DebtMonth begin
    insert into DebtTotal (Kind, Partner, Owed, Paid)
        values (old.Kind, old.Partner, -coalesce(old.Owed, 0), -coalesce(old.Paid, 0))
        on conflict (Kind, Partner) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DebtMonth_TotalChange after update of Owed, Paid on DebtMonth
when new.Kind = old.Kind and new.Partner = old.Partner begin
    insert into DebtTotal (Kind, Partner, Owed, Paid)
        values (new.Kind, new.Partner, coalesce(new.Owed, 0) - coalesce(old.Owed, 0),
                coalesce(new.Paid, 0) - coalesce(old.Paid, 0))
        on conflict (Kind, Partner) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DebtMonth_TotalMove after update of Kind, Partner on DebtMonth
when new.Kind <> old.Kind or new.Partner <> old.Partner begin
    insert into DebtTotal (Kind, Partner, Owed, Paid)
        values (old.Kind, old.Partner, -coalesce(old.Owed, 0), -coalesce(old.Paid, 0))
        on conflict (Kind, Partner) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtTotal (Kind, Partner, Owed, Paid)
        values (new.Kind, new.Partner, coalesce(new.Owed, 0), coalesce(new.Paid, 0))
        on conflict (Kind, Partner) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;

-- A partner whose months add up to nothing has no total, as a month of zeros has no row.
create trigger DebtTotal_ZeroAdd after insert on DebtTotal
when new.Owed = 0 and new.Paid = 0 begin
    delete from DebtTotal where Kind = new.Kind and Partner = new.Partner;
end;
create trigger DebtTotal_ZeroSet after update on DebtTotal
when new.Owed = 0 and new.Paid = 0 begin
    delete from DebtTotal where Kind = new.Kind and Partner = new.Partner;
end;

-- The debt of clients: a line counts once its bill is there, a bill brings the lines written
-- before it.
create trigger DetailGsO_DebtIns after insert on DetailGsO begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', a.Client, coalesce(substr(a.Dates, 1, 7), ''), coalesce(new.Sums, 0), 0
        from GoodsOut a where a.BillNo = new.BillNo and a.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailGsO_DebtDel after delete on DetailGsO begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', a.Client, coalesce(substr(a.Dates, 1, 7), ''), -coalesce(old.Sums, 0), 0
        from GoodsOut a where a.BillNo = old.BillNo and a.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailGsO_DebtUpd after update of Sums, BillNo on DetailGsO begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', a.Client, coalesce(substr(a.Dates, 1, 7), ''), -coalesce(old.Sums, 0), 0
        from GoodsOut a where a.BillNo = old.BillNo and a.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', a.Client, coalesce(substr(a.Dates, 1, 7), ''), coalesce(new.Sums, 0), 0
        from GoodsOut a where a.BillNo = new.BillNo and a.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsOut_DebtIns after insert on GoodsOut begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), coalesce((select sum(l.Sums) from DetailGsO l where l.BillNo = new.BillNo), 0) - coalesce(new.DecSum, 0), 0 where new.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsOut_DebtDel after delete on GoodsOut begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), -(coalesce((select sum(l.Sums) from DetailGsO l where l.BillNo = old.BillNo), 0) - coalesce(old.DecSum, 0)), 0 where old.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsOut_DebtUpd after update of BillNo, Dates, Client, DecSum on GoodsOut begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), -(coalesce((select sum(l.Sums) from DetailGsO l where l.BillNo = old.BillNo), 0) - coalesce(old.DecSum, 0)), 0 where old.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), coalesce((select sum(l.Sums) from DetailGsO l where l.BillNo = new.BillNo), 0) - coalesce(new.DecSum, 0), 0 where new.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsOutT_DebtIns after insert on GoodsOutT begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), -coalesce(new.TotalSum, 0), 0 where new.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsOutT_DebtDel after delete on GoodsOutT begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), coalesce(old.TotalSum, 0), 0 where old.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsOutT_DebtUpd after update of Dates, Client, TotalSum on GoodsOutT begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), coalesce(old.TotalSum, 0), 0 where old.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), -coalesce(new.TotalSum, 0), 0 where new.Client is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsGet_DebtIns after insert on GoodsGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), 0, coalesce(new.PaySum, 0)
        where new.Client is not null and coalesce(new.PayType, '') not in ('预收转应收', '退货冲应收')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsGet_DebtDel after delete on GoodsGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), 0, -coalesce(old.PaySum, 0)
        where old.Client is not null and coalesce(old.PayType, '') not in ('预收转应收', '退货冲应收')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsGet_DebtUpd after update of Dates, Client, PayType, PaySum on GoodsGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), 0, -coalesce(old.PaySum, 0)
        where old.Client is not null and coalesce(old.PayType, '') not in ('预收转应收', '退货冲应收')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), 0, coalesce(new.PaySum, 0)
        where new.Client is not null and coalesce(new.PayType, '') not in ('预收转应收', '退货冲应收')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;

-- A settlement discount on the opening debt takes it off in the month of its receipt, as the
-- receipt's payment does.
create trigger DetailGet_OpeningDecIns after insert on DetailGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', m.Client, coalesce(substr(m.Dates, 1, 7), ''), 0, coalesce(new.ThisDecSum, 0)
        from GoodsGet m where m.FundBillNo = new.FundBillNo and m.Client is not null
            and new.BillNo = '期初欠收' and coalesce(new.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailGet_OpeningDecDel after delete on DetailGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', m.Client, coalesce(substr(m.Dates, 1, 7), ''), 0, -coalesce(old.ThisDecSum, 0)
        from GoodsGet m where m.FundBillNo = old.FundBillNo and m.Client is not null
            and old.BillNo = '期初欠收' and coalesce(old.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailGet_OpeningDecUpd after update of FundBillNo, BillNo, ThisDecSum on DetailGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', m.Client, coalesce(substr(m.Dates, 1, 7), ''), 0, -coalesce(old.ThisDecSum, 0)
        from GoodsGet m where m.FundBillNo = old.FundBillNo and m.Client is not null
            and old.BillNo = '期初欠收' and coalesce(old.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', m.Client, coalesce(substr(m.Dates, 1, 7), ''), 0, coalesce(new.ThisDecSum, 0)
        from GoodsGet m where m.FundBillNo = new.FundBillNo and m.Client is not null
            and new.BillNo = '期初欠收' and coalesce(new.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsGet_OpeningDecIns after insert on GoodsGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), 0, sum(l.ThisDecSum)
        from DetailGet l where l.FundBillNo = new.FundBillNo and l.BillNo = '期初欠收'
            and coalesce(l.ThisDecSum, 0) <> 0 and new.Client is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsGet_OpeningDecDel after delete on GoodsGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), 0, -sum(l.ThisDecSum)
        from DetailGet l where l.FundBillNo = old.FundBillNo and l.BillNo = '期初欠收'
            and coalesce(l.ThisDecSum, 0) <> 0 and old.Client is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsGet_OpeningDecUpd after update of FundBillNo, Dates, Client on GoodsGet begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', old.Client, coalesce(substr(old.Dates, 1, 7), ''), 0, -sum(l.ThisDecSum)
        from DetailGet l where l.FundBillNo = old.FundBillNo and l.BillNo = '期初欠收'
            and coalesce(l.ThisDecSum, 0) <> 0 and old.Client is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'C', new.Client, coalesce(substr(new.Dates, 1, 7), ''), 0, sum(l.ThisDecSum)
        from DetailGet l where l.FundBillNo = new.FundBillNo and l.BillNo = '期初欠收'
            and coalesce(l.ThisDecSum, 0) <> 0 and new.Client is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;

-- The debt of suppliers: a line counts once its bill is there, a bill brings the lines written
-- before it.
create trigger DetailGsIn_DebtIns after insert on DetailGsIn begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', a.Supplier, coalesce(substr(a.Dates, 1, 7), ''), coalesce(new.Sums, 0), 0
        from GoodsIn a where a.BillNo = new.BillNo and a.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailGsIn_DebtDel after delete on DetailGsIn begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', a.Supplier, coalesce(substr(a.Dates, 1, 7), ''), -coalesce(old.Sums, 0), 0
        from GoodsIn a where a.BillNo = old.BillNo and a.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailGsIn_DebtUpd after update of Sums, BillNo on DetailGsIn begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', a.Supplier, coalesce(substr(a.Dates, 1, 7), ''), -coalesce(old.Sums, 0), 0
        from GoodsIn a where a.BillNo = old.BillNo and a.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', a.Supplier, coalesce(substr(a.Dates, 1, 7), ''), coalesce(new.Sums, 0), 0
        from GoodsIn a where a.BillNo = new.BillNo and a.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsIn_DebtIns after insert on GoodsIn begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), coalesce((select sum(l.Sums) from DetailGsIn l where l.BillNo = new.BillNo), 0) - coalesce(new.DecSum, 0), 0 where new.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsIn_DebtDel after delete on GoodsIn begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), -(coalesce((select sum(l.Sums) from DetailGsIn l where l.BillNo = old.BillNo), 0) - coalesce(old.DecSum, 0)), 0 where old.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsIn_DebtUpd after update of BillNo, Dates, Supplier, DecSum on GoodsIn begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), -(coalesce((select sum(l.Sums) from DetailGsIn l where l.BillNo = old.BillNo), 0) - coalesce(old.DecSum, 0)), 0 where old.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), coalesce((select sum(l.Sums) from DetailGsIn l where l.BillNo = new.BillNo), 0) - coalesce(new.DecSum, 0), 0 where new.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsInT_DebtIns after insert on GoodsInT begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), -coalesce(new.TotalSum, 0), 0 where new.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsInT_DebtDel after delete on GoodsInT begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), coalesce(old.TotalSum, 0), 0 where old.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsInT_DebtUpd after update of Dates, Supplier, TotalSum on GoodsInT begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), coalesce(old.TotalSum, 0), 0 where old.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), -coalesce(new.TotalSum, 0), 0 where new.Supplier is not null
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsPay_DebtIns after insert on GoodsPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), 0, coalesce(new.PaySum, 0)
        where new.Supplier is not null and coalesce(new.PayType, '') not in ('预付转应付', '退货冲应付')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsPay_DebtDel after delete on GoodsPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), 0, -coalesce(old.PaySum, 0)
        where old.Supplier is not null and coalesce(old.PayType, '') not in ('预付转应付', '退货冲应付')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsPay_DebtUpd after update of Dates, Supplier, PayType, PaySum on GoodsPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), 0, -coalesce(old.PaySum, 0)
        where old.Supplier is not null and coalesce(old.PayType, '') not in ('预付转应付', '退货冲应付')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), 0, coalesce(new.PaySum, 0)
        where new.Supplier is not null and coalesce(new.PayType, '') not in ('预付转应付', '退货冲应付')
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;

create trigger DetailPay_OpeningDecIns after insert on DetailPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', m.Supplier, coalesce(substr(m.Dates, 1, 7), ''), 0, coalesce(new.ThisDecSum, 0)
        from GoodsPay m where m.FundBillNo = new.FundBillNo and m.Supplier is not null
            and new.BillNo = '期初欠付' and coalesce(new.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailPay_OpeningDecDel after delete on DetailPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', m.Supplier, coalesce(substr(m.Dates, 1, 7), ''), 0, -coalesce(old.ThisDecSum, 0)
        from GoodsPay m where m.FundBillNo = old.FundBillNo and m.Supplier is not null
            and old.BillNo = '期初欠付' and coalesce(old.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger DetailPay_OpeningDecUpd after update of FundBillNo, BillNo, ThisDecSum on DetailPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', m.Supplier, coalesce(substr(m.Dates, 1, 7), ''), 0, -coalesce(old.ThisDecSum, 0)
        from GoodsPay m where m.FundBillNo = old.FundBillNo and m.Supplier is not null
            and old.BillNo = '期初欠付' and coalesce(old.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', m.Supplier, coalesce(substr(m.Dates, 1, 7), ''), 0, coalesce(new.ThisDecSum, 0)
        from GoodsPay m where m.FundBillNo = new.FundBillNo and m.Supplier is not null
            and new.BillNo = '期初欠付' and coalesce(new.ThisDecSum, 0) <> 0
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsPay_OpeningDecIns after insert on GoodsPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), 0, sum(l.ThisDecSum)
        from DetailPay l where l.FundBillNo = new.FundBillNo and l.BillNo = '期初欠付'
            and coalesce(l.ThisDecSum, 0) <> 0 and new.Supplier is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsPay_OpeningDecDel after delete on GoodsPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), 0, -sum(l.ThisDecSum)
        from DetailPay l where l.FundBillNo = old.FundBillNo and l.BillNo = '期初欠付'
            and coalesce(l.ThisDecSum, 0) <> 0 and old.Supplier is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;
create trigger GoodsPay_OpeningDecUpd after update of FundBillNo, Dates, Supplier on GoodsPay begin
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', old.Supplier, coalesce(substr(old.Dates, 1, 7), ''), 0, -sum(l.ThisDecSum)
        from DetailPay l where l.FundBillNo = old.FundBillNo and l.BillNo = '期初欠付'
            and coalesce(l.ThisDecSum, 0) <> 0 and old.Supplier is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
    insert into DebtMonth (Kind, Partner, Months, Owed, Paid)
        select 'S', new.Supplier, coalesce(substr(new.Dates, 1, 7), ''), 0, sum(l.ThisDecSum)
        from DetailPay l where l.FundBillNo = new.FundBillNo and l.BillNo = '期初欠付'
            and coalesce(l.ThisDecSum, 0) <> 0 and new.Supplier is not null
        group by l.FundBillNo
        on conflict (Kind, Partner, Months) do update set
            Owed = round(Owed + excluded.Owed, 4), Paid = round(Paid + excluded.Paid, 4);
end;

-- A month of zeros goes, as with the ledger totals.
create trigger DebtMonth_ZeroAdd after insert on DebtMonth
when new.Owed = 0 and new.Paid = 0 begin
    delete from DebtMonth where Kind = new.Kind and Partner = new.Partner and Months = new.Months;
end;
create trigger DebtMonth_ZeroSet after update on DebtMonth
when new.Owed = 0 and new.Paid = 0 begin
    delete from DebtMonth where Kind = new.Kind and Partner = new.Partner and Months = new.Months;
end;
-- A month made by a bill's sum (13.78 as 13.779999…) keeps four decimals, as the sums added to
-- it do: a bill saved again as it stands then leaves the same figures.
create trigger DebtMonth_Round after insert on DebtMonth
when new.Owed <> round(new.Owed, 4) or new.Paid <> round(new.Paid, 4) begin
    update DebtMonth set Owed = round(Owed, 4), Paid = round(Paid, 4)
    where Kind = new.Kind and Partner = new.Partner and Months = new.Months;
end;

-- Month-end closing: the monthly tables beside Monstat, MonAccount and MonBalance.

-- Sales of every closed month; the sums stay empty for a month without sales lines.
create table MonSale (
    ID       integer primary key autoincrement,
    Years    integer,
    Months   integer,
    Dates    text,
    Quantity real,
    OutSum   real,
    BackQty  real,
    BackSum  real,
    NetQty   real,
    NetSum   real,
    CostSum  real,
    GainSum  real
);
create index MonSale_Month on MonSale (Years, Months);

-- The profit statement of every closed month.
create table MonGainStat (
    ID           integer primary key autoincrement,
    Years        integer,
    Months       integer,
    Dates        text,
    GetSum       real default 0,
    InSum        real default 0,
    OtherInSum   real default 0,
    OtherGetSum  real default 0,
    PaySum       real default 0,
    OutSum       real default 0,
    OtherOutSum  real default 0,
    OtherPaySum  real default 0,
    OtherFareSum real default 0,
    GainSum      real default 0,
    MoveSum      real default 0
);
create index MonGainStat_Month on MonGainStat (Years, Months);

-- Stock, cash and bank, receivables and payables at the end of every closed month.
create table MonAcctStat (
    ID       integer primary key autoincrement,
    Years    integer,
    Months   integer,
    Dates    text,
    StockSum real default 0,
    Balance  real default 0,
    NotGet   real default 0,
    NotPay   real default 0
);
create index MonAcctStat_Month on MonAcctStat (Years, Months);

create index MonAccount_Month on MonAccount (Years, Months);
create index MonBalance_Month on MonBalance (Years, Months);

-- Lines of the period analyses; the windows build their own copy in memory.
create table TmpMonstat (
    ID       integer primary key autoincrement,
    Years    integer,
    Months   integer,
    ItemName text(50),
    ItemSum  real,
    TotalSum real
);

-- Salary sheets: no window writes them, the month-end closing flags them with the bills.
create table SalaTable (
    ID       integer primary key autoincrement,
    Dates    text,
    Confirms integer default 0
);
create index SalaTable_Dates on SalaTable (Dates);

-- The money journal's totals per account and month (yyyy-MM), kept by the triggers below: an
-- account's balance at a month's end is its balance now less the later months' totals.
create table FundGetPayMonth (
    AccountNo text(30) collate nocase not null,
    Months    text not null,
    GetSum    real not null default 0,
    PaySum    real not null default 0,
    primary key (AccountNo, Months)
) without rowid;

create trigger FundGetPayDlt_MonthAdd after insert on FundGetPayDlt begin
    insert into FundGetPayMonth (AccountNo, Months, GetSum, PaySum)
    values (coalesce(new.AccountNo, ''), coalesce(substr(new.Dates, 1, 7), ''),
            coalesce(new.GetSum, 0), coalesce(new.PaySum, 0))
    on conflict (AccountNo, Months) do update set
        GetSum = round(GetSum + excluded.GetSum, 4), PaySum = round(PaySum + excluded.PaySum, 4);
end;

create trigger FundGetPayDlt_MonthRemove after delete on FundGetPayDlt begin
    update FundGetPayMonth set
        GetSum = round(GetSum - coalesce(old.GetSum, 0), 4), PaySum = round(PaySum - coalesce(old.PaySum, 0), 4)
    where AccountNo = coalesce(old.AccountNo, '')
      and Months = coalesce(substr(old.Dates, 1, 7), '');
end;

create trigger FundGetPayDlt_MonthChange
after update of Dates, AccountNo, GetSum, PaySum on FundGetPayDlt
begin
    update FundGetPayMonth set
        GetSum = round(GetSum - coalesce(old.GetSum, 0), 4), PaySum = round(PaySum - coalesce(old.PaySum, 0), 4)
    where AccountNo = coalesce(old.AccountNo, '')
      and Months = coalesce(substr(old.Dates, 1, 7), '');
    insert into FundGetPayMonth (AccountNo, Months, GetSum, PaySum)
    values (coalesce(new.AccountNo, ''), coalesce(substr(new.Dates, 1, 7), ''),
            coalesce(new.GetSum, 0), coalesce(new.PaySum, 0))
    on conflict (AccountNo, Months) do update set
        GetSum = round(GetSum + excluded.GetSum, 4), PaySum = round(PaySum + excluded.PaySum, 4);
end;

-- A month of zeros goes, as with the ledger totals.
create trigger FundGetPayMonth_ZeroAdd after insert on FundGetPayMonth
when new.GetSum = 0 and new.PaySum = 0 begin
    delete from FundGetPayMonth where AccountNo = new.AccountNo and Months = new.Months;
end;
create trigger FundGetPayMonth_ZeroSet after update on FundGetPayMonth
when new.GetSum = 0 and new.PaySum = 0 begin
    delete from FundGetPayMonth where AccountNo = new.AccountNo and Months = new.Months;
end;
