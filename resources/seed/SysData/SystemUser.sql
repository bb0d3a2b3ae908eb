-- The super user of a new account set; no password until one is set.
insert into SystemUser (UseCode, UseName, Duty, Passwords)
values ('Admin', '系统管理员', '超级用户', pwhash(''));
