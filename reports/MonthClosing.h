#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace reports {

struct YearMonth {
    int year = 0;
    int month = 0;
    friend bool operator==(const YearMonth&, const YearMonth&) = default;
    friend auto operator<=>(const YearMonth&, const YearMonth&) = default;
    YearMonth next() const {
        return month == 12 ? YearMonth{year + 1, 1} : YearMonth{year, month + 1};
    }
    YearMonth prior() const {
        return month == 1 ? YearMonth{year - 1, 12} : YearMonth{year, month - 1};
    }
    QDate first() const { return QDate(year, month, 1); }
};

// What a period's ledger and journal rows add up to, by operation (amounts at four decimals).
struct PeriodMoves {
    double sales = 0, salesCost = 0;        // 销售出仓: OutSum, OutCostSum
    double returns = 0, returnsCost = 0;    // 销售退货: InSum, InCostSum
    double otherOut = 0, otherOutCost = 0;  // 其他出仓
    double otherIn = 0, otherInCost = 0;    // 其他入仓
    double repricing = 0;                   // 成本调价: in cost less out cost
    double stockTake = 0;                   // 调整库存: in cost
    double transfers = 0;                   // 调拨出仓, 调拨入仓: in cost less out cost
    double fees = 0, otherIncome = 0, otherExpense = 0;  // the money journal
};
// The rows dated from from up to, not including, to (both yyyy-MM-dd).
PeriodMoves readPeriodMoves(const db::Connection& conn, const QString& from, const QString& to);

// Month-end closing and its undo on a business database. A month is closed when Monstat holds
// its row; closing flags the month's bills and writes the six monthly tables, the undo clears
// both again. Each runs in one transaction: a failure or a kill half-way leaves the books as
// they were. Months close one after the other from the start date's month, without gaps, and
// only the last closed month reopens.
class MonthClosing {
public:
    explicit MonthClosing(const db::Connection& conn) : m_conn(conn) {}

    // Called with 20, 40, 60, 80 and 100 as the run goes on.
    using Progress = std::function<void(int)>;

    std::optional<YearMonth> lastClosed() const;
    // The month after the last closed one, or the start date's month when none is closed.
    YearMonth nextToClose(const QDate& startDate) const;

    // Why the month cannot be closed (already closed, a later month closed, a month before it
    // still open), or empty.
    QString closeRefusal(YearMonth month, const QDate& startDate) const;
    // Why the month cannot be reopened (it is not the last closed month, or it is a December
    // carried into a new set by the year-end), or empty.
    QString undoRefusal(YearMonth month) const;
    // A year carried into a new set by the year-end.
    struct CarriedYear {
        int year = 0;
        QString code, name;
        QDate day;
    };
    // Every year carried, by year and set code (none in a file older than the note).
    QList<CarriedYear> carriedYears() const;
    // The sets the year was carried into ("code name", joined), if any.
    std::optional<QString> carriedInto(int year) const;
    // Notes that the year was carried into the set made on day (once per year and set).
    void noteCarried(const CarriedYear& carried) const;

    // The question before closing a month whose last day the business date has not reached
    // (no day of it is left for bills then), or empty.
    static QString notEndedQuestion(YearMonth month, const QDate& businessDate);

    // Closes the month; businessDate is written as the closing's date. Returns the refusal
    // (nothing written) or empty; a failing statement throws db::DbError after the rollback.
    QString close(YearMonth month, const QDate& startDate, const QDate& businessDate,
                  const Progress& progress = {}) const;
    // Reopens the month, the same way.
    QString undo(YearMonth month, const Progress& progress = {}) const;

    // The bill tables the closing flags, and those the undo clears (the order bills too).
    static QStringList flaggedTables();
    static QStringList unflaggedTables();
    // The monthly tables, in the order the undo empties them.
    static QStringList monthlyTables();

private:
    QVariantList readSalesLines(const QString& from, const QString& to) const;
    void writeMonstat(YearMonth m, const PeriodMoves& moves, const QVariantList& sales,
                      const QString& from, const QString& to, const QString& date) const;
    void writeMonSale(YearMonth m, const QVariantList& sales, const QString& date) const;
    void writeMonBalance(YearMonth m) const;
    void writeMonAccount(YearMonth m, const QString& date, bool clients) const;
    void writeMonGainStat(YearMonth m, const PeriodMoves& moves, const QString& date) const;
    void writeMonAcctStat(YearMonth m, const QString& date) const;
    double stockAtEnd(YearMonth m) const;

    const db::Connection& m_conn;
};

// "yyyy-MM" of a month, as the month totals of the ledgers key it.
QString monthKey(YearMonth m);

}  // namespace reports
