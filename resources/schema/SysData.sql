-- The system database of an account set (Data/<code>/SysData.mdb).

-- Account parameters: one row per account set, keyed by its name.
create table AcctInfo (
    AcctName    text(20) collate nocase,
    CorpName    text(100),
    LawMan      text(10),
    Bank        text(50),
    BankNo      text(20),
    TaxNo       text(20),
    Tel         text(20),
    PostCode    text(6),
    Addr        text(100),
    QuantDeci   integer default 2,
    PriceDeci   integer default 2,
    SumDeci     integer default 2,
    IfExcess    integer default 0,
    IfBackup    integer default 0,
    IfAlert     integer default 0,
    IfTaxPrice  integer default 0,
    ReportTitle text(100),
    BillLen     integer default 0,
    TaxRate     real default 0,
    IsStart     integer default 0,
    StartDate   text
);

-- Users. Passwords holds an Argon2id hash; empty means no password.
create table SystemUser (
    UseCode   text(20) collate nocase not null primary key,
    UseName   text(30),
    Duty      text(10),
    Passwords text(200)
);

-- Rights per user and module: "√" granted, "ㄨ" denied, "⊙" not applicable; no row grants all.
create table UserModule (
    Id         integer,
    UseCode    text(20) collate nocase,
    ModuleId   text(50) collate nocase,
    ModuleName text(50),
    RBrow      text(2),
    RAdd       text(2),
    REdit      text(2),
    RDelete    text(2),
    RPrint     text(2),
    RRun       text(2),
    Sortmst    text(30),
    SortDlt    text(30)
);
create index UserModule_User on UserModule (UseCode, ModuleId);

-- Entry into and exit from modules; UseCode holds the user's name.
create table SystemLog (
    LogId      integer primary key autoincrement,
    UseCode    text(8),
    ModuleCode text(50),
    IntoTime   text,
    OutTime    text,
    Type       text(8)
);
create index SystemLog_Time on SystemLog (IntoTime);
