/*
 * Picks the account set at start-up without asking. It takes the server folder from ConSQL.ini
 * beside the program, then the lowest AcctCode in that folder's AcctSet.mdb catalogue, and writes
 * the code, its name and the paths into the login context.
 */
#include "app/FirstAccountSetChooser.h"

#include "app/base/LoginContext.h"
#include "platform/db/Connection.h"
#include "platform/text/IniFile.h"

#include <QSqlQuery>

bool FirstAccountSetChooser::ChooseAccountSet() {
    LoginContext& ctx = Login();
    const text::IniFile ini(ctx.ExeDir + QStringLiteral("ConSQL.ini"));
    QString server = ini.value(QStringLiteral("Server"), QStringLiteral("Path"));
    if (!server.endsWith(u'/'))
        server += u'/';
    // This is set even when false follows. A Path of D:/acct becomes D:/acct/, and with code 001
    // the DataPath is D:/acct/Data/001.
    ctx.ServerPath = server;
    db::Connection conn(server + QStringLiteral("AcctSet.mdb"));
    if (!conn.open())
        return false;
    QSqlQuery q =
        conn.exec(QStringLiteral("select AcctCode, AcctName from AcctSet order by AcctCode"));
    if (!q.next())
        return false;
    ctx.AcctCode = q.value(0).toString();
    ctx.AcctName = q.value(1).toString();
    ctx.DataPath = server + QStringLiteral("Data/") + ctx.AcctCode;
    return true;
}
