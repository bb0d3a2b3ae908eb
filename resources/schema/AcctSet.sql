-- The account-set catalogue (AcctSet.mdb beside the program): one row per account set. OnePc 1:
-- the set is used on one computer alone and keeps a write-ahead log; 0: the rollback journal,
-- which every computer reaching the set through a network folder can share.
create table AcctSet (
    AcctCode text(30) collate nocase not null primary key,
    AcctName text(60) collate nocase,
    Dates    text,
    IsShow   integer not null default 0,
    IsUse    integer not null default 0,
    OnePc    integer not null default 0
);
