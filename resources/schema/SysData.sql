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

-- Wrong passwords typed in a row per user and PC, kept in the set so that the user at a PC cannot
-- reset them; a PC's waits come from its own wrong tries only, so no PC keeps a user out of
-- another. LastAt: the last wrong try by that PC's date and time (UTC, ISO); Boot and SinceBoot:
-- the same moment on the PC's clock that nobody at it can set (its start, and milliseconds since
-- it). Unseen: wrong tries the user has not been told of at a login yet.
create table UserLoginTry (
    UseCode   text(20) collate nocase not null,
    PcId      text(32) not null,
    PcName    text(64),
    Failures  integer not null default 0,
    LastAt    text,
    Boot      text(40),
    SinceBoot integer,
    Unseen    integer not null default 0,
    primary key (UseCode, PcId)
);

-- The count per user alone that earlier versions keep (this one counts in UserLoginTry).
create table UserLoginFail (
    UseCode   text(20) collate nocase not null primary key,
    Failures  integer not null default 0,
    WaitUntil text,
    TryId     integer
);

-- Rights per user and module: "√" granted, "ㄨ" denied, "⊙" not applicable. A module without a
-- row of the user's follows the template user '000000'; the super user has every right.
create table UserModule (
    Id         integer primary key autoincrement,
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

-- Entry into and exit from modules; UseCode holds the user's name, UserCode his code (names may be
-- shared; empty in rows of earlier versions).
create table SystemLog (
    LogId      integer primary key autoincrement,
    UseCode    text(8),
    ModuleCode text(50),
    IntoTime   text,
    OutTime    text,
    Type       text(8),
    UserCode   text(20)
);
create index SystemLog_Time on SystemLog (IntoTime);

-- Module registry: one row per window or guarded action; ModuleName is the window's caption and
-- the module name of its log rows.
create table SystemModule (
    ModuleCode text(50) collate nocase not null primary key,
    ModuleName text(50)
);

-- The tables a window shows: the master and detail tables of a bill window, the one table of a
-- list, tree or picker (IsMaster 0). OrderNo keeps a picker's last search mode.
create table ModuleTable (
    ModuleCode text(50) collate nocase not null,
    TableCode  text(50) collate nocase not null,
    IsMaster   integer not null default 0,
    OrderNo    integer not null default 0
);
create index ModuleTable_Module on ModuleTable (ModuleCode);

-- Column layouts: per layout (TableCode) the grid columns with caption, width, order, visibility,
-- key flag, whether the layout dialog offers the row (isshow) and the condition builder's input
-- kind ("Edit", "ComboBox", "SpeedEdit" or empty).
create table TableStructure (
    Id            integer primary key autoincrement,
    TableCode     text(50) collate nocase not null,
    ColumnsCode   text(50) collate nocase not null,
    ColumnsName   text(50),
    ColumnsLength integer not null default 80,
    TableOrder    integer not null default 0,
    IsVisible     integer not null default 1,
    IsKey         integer not null default 0,
    isshow        integer not null default 1,
    ColumnsType   text(20) not null default ''
);
create index TableStructure_Table on TableStructure (TableCode, TableOrder);

-- Bill structures of the pick lists: per input type the master SQL, the columns and the search
-- conditions, as JSON in RctData.
create table tRctStr (
    RctCode text(30) collate nocase not null primary key,
    RctName text(50),
    RctData blob
);

-- The field dictionary of the library's queries: per table the captions of its fields and whether
-- a field may stay empty.
create table tDictDlt (
    Id         integer primary key autoincrement,
    Tablename  text(50) collate nocase not null,
    FieldName  text(50) collate nocase not null,
    CFieldName text(50),
    CanNull    integer not null default 1
);
create index tDictDlt_Table on tDictDlt (Tablename, Id);
