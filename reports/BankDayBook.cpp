/*
 * Builds the rows of a cash or bank day book, and offers the running-row helpers that partner
 * statements also use. Fill runs the saved totals query and the movements query first.
 * FillRunningRows then turns their results into an opening row, one row per movement with its
 * running balance, and a closing row. setupFields must lay out the fields before Fill, because the
 * fill writes to them by name.
 */
#include "reports/BankDayBook.h"

#include "platform/text/DateText.h"
#include "platform/text/Round.h"

#include <QSqlQuery>

namespace reports {

BankDayBook::BankDayBook(const db::Connection& conn, data::DataSet& rows)
    : m_conn(conn), m_rows(rows) {}

void SetupRunningFields(data::DataSet& rows) {
    rows.close();
    // Seven fields: GetSum, PaySum and Balance are doubles, and the rest use the field's default
    // type.
    rows.setFields({data::Field(QStringLiteral("Dates")), data::Field(QStringLiteral("OriginalNo")),
                    data::Field(QStringLiteral("Brief")),
                    data::Field(QStringLiteral("GetSum"), {}, QMetaType::Double),
                    data::Field(QStringLiteral("PaySum"), {}, QMetaType::Double),
                    data::Field(QStringLiteral("Balance"), {}, QMetaType::Double),
                    data::Field(QStringLiteral("FundBillNo"))});
    rows.open();
}

QList<QVariantList> ReadMovements(QSqlQuery& q) {
    QList<QVariantList> moves;
    while (q.next())
        moves.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)});
    return moves;
}

void FillRunningRows(data::DataSet& rows, const QString& first, double opening,
                     const QList<QVariantList>& moves, const QString& last, double closing) {
    // Controls stay off while every row is rebuilt; first() then leaves the cursor on the opening
    // row.
    rows.disableControls();
    rows.clearRows();
    const auto add = [&rows](const QVariantList& v, double balance) {
        static const char* names[] = {"Dates",  "OriginalNo", "Brief",
                                      "GetSum", "PaySum",     "FundBillNo"};
        rows.append();
        // The opening and closing rows pass only their date, so their other movement fields stay
        // unset and just Balance is filled.
        for (int i = 0; i < v.size(); ++i)
            rows.setValue(QString::fromLatin1(names[i]), v[i]);
        rows.setValue(QStringLiteral("Balance"), balance);
        rows.post();
    };
    add({first}, opening);
    double balance = opening;
    for (const QVariantList& m : moves) {
        // Each step is rounded to four decimals. Example: opening 100, GetSum 30 and PaySum 12.5
        // give 117.5.
        balance = R(balance + m[3].toDouble() - m[4].toDouble(), 4);
        add(m, balance);
    }
    // The closing row shows the closing figure from the balances query, not the last running
    // balance.
    add({last}, closing);
    rows.enableControls();
    rows.first();
}

void FillRunningRows(data::DataSet& rows, const QString& first, const QString& last,
                     QSqlQuery& balances, const QString& openingColumn,
                     const QString& closingColumn, QSqlQuery& moves) {
    double opening = 0, closing = 0;
    // Reads only the first balances row; with no row, both opening and closing stay 0.
    if (balances.next()) {
        opening = R(balances.value(openingColumn).toDouble(), 4);
        closing = R(balances.value(closingColumn).toDouble(), 4);
    }
    FillRunningRows(rows, first, opening, ReadMovements(moves), last, closing);
}

void BankDayBook::setupFields(data::DataSet& rows) {
    SetupRunningFields(rows);
}

void BankDayBook::Fill(const QString& account, const QDate& from, const QDate& to) {
    const QString d1 = text::dateText(from);
    const QString d2 = text::dateText(to);
    // Everything is read before the rows change, so a failure leaves them as they were.
    QSqlQuery totals = m_conn.execSaved(QStringLiteral("StkGetPayTotal1"),
                                        {{QStringLiteral("StartDate"), d1},
                                         {QStringLiteral("EndDate"), d2},
                                         {QStringLiteral("AccountPara"), account}});
    QSqlQuery q = m_conn.exec(
        QStringLiteral("select Dates, OriginalNo, Brief, GetSum, PaySum, FundBillNo from "
                       "FundGetPayDlt where AccountNo = ? and Dates >= ? and Dates <= ? "
                       "order by Dates, Id"),
        {account, d1, d2});
    // The period's date texts also serve as the dates of the opening and closing rows.
    FillRunningRows(m_rows, d1, d2, totals, QStringLiteral("FirstSum"), QStringLiteral("LastSum"),
                    q);
}

bool BankDayBook::OpensBill(const QString& fundBillNo, const QString& brief) {
    // Takes the first two characters in upper case, so "sk12" gives "SK"; a number shorter than
    // two characters cannot match any prefix.
    const QString prefix = fundBillNo.left(2).toUpper();
    if (prefix == u"SK" || prefix == u"FK")
        return !brief.contains(QStringLiteral("退货"));
    return prefix == u"FY" || prefix == u"QS" || prefix == u"QZ";
}

}  // namespace reports
