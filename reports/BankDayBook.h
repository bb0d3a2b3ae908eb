#pragma once

#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

class QSqlQuery;

namespace reports {

// The rows of a day book or a partner's statement: an opening row (the first day and the
// balance before it), the movements (Dates, OriginalNo, Brief, GetSum, PaySum, FundBillNo, as
// the query reads them) each with the running balance, and a closing row (the last day and the
// closing balance). The balance runs at four decimals.
void SetupRunningFields(data::DataSet& rows);
QList<QVariantList> ReadMovements(QSqlQuery& q);
void FillRunningRows(data::DataSet& rows, const QString& first, double opening,
                     const QList<QVariantList>& moves, const QString& last, double closing);
// The same from a query of the balances (the opening and closing columns of its first row, 0
// without one) and a query of the movements.
void FillRunningRows(data::DataSet& rows, const QString& first, const QString& last,
                     QSqlQuery& balances, const QString& openingColumn,
                     const QString& closingColumn, QSqlQuery& moves);

// The cash and bank day book of one account over a period, in the window's own rows: an
// opening row with the balance before the first day, every journal row of the period by date
// and entry order with the running balance, and a closing row with the balance after the last
// day.
class BankDayBook {
public:
    BankDayBook(const db::Connection& conn, data::DataSet& rows);

    static void setupFields(data::DataSet& rows);

    // Replaces the rows. A failing query throws db::DbError and leaves the rows as they were.
    void Fill(const QString& account, const QDate& from, const QDate& to);

    // Whether a row's bill opens from the day book: receipts and payments (not those a return
    // made), fees, other income and expenses.
    static bool OpensBill(const QString& fundBillNo, const QString& brief);

private:
    const db::Connection& m_conn;
    data::DataSet& m_rows;
};

}  // namespace reports
