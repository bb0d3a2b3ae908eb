-- The account-set catalogue (AcctSet.mdb beside the program): one row per account set.
create table AcctSet (
    AcctCode text(30) collate nocase not null primary key,
    AcctName text(60) collate nocase,
    Dates    text,
    IsShow   integer not null default 0,
    IsUse    integer not null default 0
);
