#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

// Year-end closing: a new account set for the next year with the current set's master data,
// remembered prices and stock, and December's closing balances, partner debts and stock as its
// opening figures; its users and their rights are those of the current set. The new set is built
// in a temporary folder under Data/, moved into place and registered in the catalogue last, so a
// failure or a kill leaves no half-made set behind. The current set only notes which set its year
// went to (its December cannot be reopened then).
struct YearEndInput {
    QString year;  // as typed
    QString code;
    QString name;
    QDate today;  // the catalogue row's date
};

struct YearEndResult {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString message;         // the refusal or the failure's text
    bool focusCode = false;  // a refusal about the code: the focus goes back to it
    bool setMade = false;    // a failure after the new set was made and registered
    bool ok() const { return kind == Kind::Done; }
};

// business: the current set's business database; system: its system database (the new set
// takes over its parameters); catalogue: AcctSet.mdb. exeDir holds the templates, serverPath
// the catalogue and Data/. progress is called with 20, 80 and 100.
YearEndResult RunYearEnd(const db::Connection& business, const db::Connection& system,
                         const db::Connection& catalogue, const QString& exeDir,
                         const QString& serverPath, const YearEndInput& input,
                         const std::function<void(int)>& progress = {});

// The tables carried into the new set, and those of them whose Id is the record's code.
QStringList YearEndTables();

// The bill tables of a business database with their number column (BillNo or FundBillNo): the
// bills the month-end flags and the cost re-pricings.
QList<std::pair<QString, QString>> NumberedBillTables(const db::Connection& business);

// A claim of a year by a year-end that is neither under way nor done (stopped before its end, or
// brought in by a restored backup): until it is dropped, every month after its year is shut in
// this set as if the year had been carried.
struct DeadYearClaim {
    int year = 0;
    QString code;  // the new set's code the year-end was to make
    QString date;  // when it began
};
// The set's dead claims; business is its business database, catalogue AcctSet.mdb and serverPath
// the folder of the catalogue and Data/.
QList<DeadYearClaim> DeadYearClaims(const db::Connection& business, const db::Connection& catalogue,
                                    const QString& serverPath);
// Drops the claim, judged again in the write from what is stored then: false, with nothing
// changed, when it is no longer there or its year-end is under way or done now. Logged.
bool DropDeadYearClaim(const db::Connection& business, const db::Connection& catalogue,
                       const QString& serverPath, const DeadYearClaim& claim);
// The question that names the claim and offers to drop it.
QString DeadYearClaimQuestion(const DeadYearClaim& claim);
// Asks of each dead claim whether to drop it and drops those agreed to; a failed drop says why.
// Run where a set is opened and after a restore. True when one was dropped.
bool OfferToDropDeadYearClaims(const db::Connection& business, const db::Connection& catalogue,
                               const QString& serverPath);

// What a year-end cut off at its end leaves is put right at the next start: a finished set moved
// into Data/ but not yet registered is registered, and abandoned work folders (Data/.yearend-*)
// are removed. Returns what was done, one line each.
QStringList FinishInterruptedYearEnds(const db::Connection& catalogue, const QString& serverPath);
