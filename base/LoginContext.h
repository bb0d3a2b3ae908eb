#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Values every window reads: the program's folders, the chosen account set, the user, the
// business date and the account parameters. Set by start-up, the chooser and the login.
struct LoginContext {
    // Start-up.
    QString ExeDir;      // the program folder, with a trailing "/"
    QString ServerPath;  // the catalogue folder, with a trailing "/"
    // Account set.
    QString AcctName;
    QString AcctCode;
    QString DataPath;  // Data/<code>, without a trailing "/"
    // User.
    QString UseCode;
    QString UseName;
    QString UserPassword;
    QDateTime LoginTime;
    QString CurrentModuleName;
    QString CurrImeName;
    // Business date and month state.
    QDate SysDate;
    bool MonthOpen = true;
    bool AnyMonthClosed = false;
    // Account parameters.
    QString CorpName;
    QString ReportTitle;
    double TaxRate = 0;  // a fraction: 17 % is 0.17
    int QuantDeci = 2;
    int PriceDeci = 2;
    int SumDeci = 2;
    bool IfExcess = false;
    bool IfBackup = false;
    bool IfAlert = false;
    bool IfTaxPrice = false;
    int BillLen = 0;
    bool IsStart = false;
    QDate StartDate;
};

// The one login context of the running program.
LoginContext& Login();
