/*
 * Builds a stock ledger for goods items inside a data set the caller owns, reading from the
 * connection. Find looks up the matching goods, then calls AddLedgerBlock for each one.
 * AddLedgerBlock reads the opening and closing figures and the movement lines, appends the block's
 * rows and returns the index of its opening row. RunLedgerBalances then walks from that row to the
 * closing row and writes the running quantity and value. The connection and the data set are held
 * by reference, so both must outlive the ledger, and setupFields must have given the set its
 * fields before any row is appended.
 */
#include "reports/StockLedger.h"

#include "base/CostColumns.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/QMExportStock.h"

#include <QSqlQuery>

namespace reports {

namespace {
data::Field number(const char* name) {
    return data::Field(QString::fromLatin1(name), {}, QMetaType::Double);
}
data::Field text(const char* name) {
    return data::Field(QString::fromLatin1(name));
}
// Quantities and values are compared and carried at four decimals.
bool nonZero(double v) {
    return R(v, 4) != 0;
}
}  // namespace

StockLedger::StockLedger(const db::Connection& conn, data::DataSet& rows)
    : m_conn(conn), m_rows(rows) {}

// The set is closed before its fields are replaced and opened again afterwards. These field names
// are the keys that appendRow and AddLedgerBlock write to.
void StockLedger::setupFields(data::DataSet& rows) {
    rows.close();
    rows.setFields({text("OpType"), text("Dates"), text("BillNo"), text("GoodsId"),
                    text("GoodsName"), number("InQty"), number("InPrice"), number("InSum"),
                    number("OutQty"), number("OutPrice"), number("OutSum"), number("StkQty"),
                    number("StkSum"), text("GoodsSort"), text("Name"), text("StorageNo"),
                    text("StorageName")});
    rows.open();
}

// Each key of values must be one of the names given in setupFields. Fields that are not in the map
// stay unset in the new row.
void StockLedger::appendRow(const QVariantMap& values) {
    m_rows.append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_rows.setValue(it.key(), it.value());
    m_rows.post();
}

int StockLedger::Find(const QString& text, const QString& hint, const QString& storage,
                      const QDate& from, const QDate& to) {
    // The binding order matches the four placeholders. The code is matched against both text and
    // hint, while the name and py are matched against text only.
    m_rows.clearRows();
    QList<QPair<QString, QString>> goods;
    QSqlQuery q = m_conn.exec(QStringLiteral("select Id, Name from Goods where Id = ? or Id = ? "
                                             "or Name = ? or py = ? order by Id"),
                              {text, hint, text, text});
    // Every matching goods item is collected first, so this query is finished before any ledger
    // row is appended.
    while (q.next())
        goods.append({q.value(0).toString(), q.value(1).toString()});
    int blocks = 0;
    // The blocks are appended while controls are disabled. Afterwards the set is moved to its
    // first row.
    m_rows.disableControls();
    for (const auto& [code, name] : goods) {
        const int opening = AddLedgerBlock(code, name, storage, from, to);
        // Goods with no stock at either end and no movement add no rows and are not counted.
        if (opening < 0)
            continue;
        RunLedgerBalances(opening);
        ++blocks;
    }
    m_rows.enableControls();
    m_rows.first();
    return blocks;
}

int StockLedger::AddLedgerBlock(const QString& code, const QString& name, const QString& storage,
                                const QDate& from, const QDate& to) {
    const QString d1 = text::dateText(from);
    const QString d2 = text::dateText(to);
    QVariantMap values = {{QStringLiteral("StartDate"), d1},
                          {QStringLiteral("EndDate"), d2},
                          {QStringLiteral("GoodsPara"), code}};
    // StoragePara is bound only when a storage is given, and the saved query is chosen to match:
    // QueryStock1 with a storage, QueryStock2 without one.
    if (!storage.isEmpty())
        values[QStringLiteral("StoragePara")] = storage;
    QSqlQuery figures = m_conn.execSaved(
        storage.isEmpty() ? QStringLiteral("QueryStock2") : QStringLiteral("QueryStock1"), values);
    double firstQty = 0, firstSum = 0, stkQty = 0, stkSum = 0;
    // The first row's columns 0 to 3 are the opening quantity and value and the closing quantity
    // and value. When no row comes back, all four stay 0.
    if (figures.next()) {
        firstQty = figures.value(0).toDouble();
        firstSum = figures.value(1).toDouble();
        stkQty = figures.value(2).toDouble();
        stkSum = figures.value(3).toDouble();
    }
    // Each placeholder added to where gets its value appended to bound in the same order, so the
    // two lists stay aligned.
    QString where = QStringLiteral("GoodsId = ? and Dates >= ? and Dates <= ?");
    QVariantList bound = {code, d1, d2};
    if (!storage.isEmpty()) {
        where += QStringLiteral(" and StorageNo = ?");
        bound << storage;
    }
    // A change of value without quantity (成本调价) is a cost figure whether or not its amounts
    // show: without 查看成本价 the row is left out, and as it moves no quantity, no balance,
    // count or block the user sees depends on it.
    if (!UserSeesCosts()) {
        where += QStringLiteral(" and OpType is not ?");
        bound << TQMExportStock::revaluationText();
    }
    // Dates, then Seq, ItemIndex and Id, give a fixed order to movements on the same day. The
    // running balance depends on that order.
    QSqlQuery moves = m_conn.exec(
        QStringLiteral("select OpType, Dates, BillNo, GoodsId, GoodsName, InQty, InCostSum, "
                       "OutQty, OutCostSum, StorageNo, StorageName from QueryInOutDlt where ") +
            where + QStringLiteral(" order by Dates, Seq, ItemIndex, Id"),
        bound);
    QList<QVariantMap> movements;
    // The costed sums InCostSum and OutCostSum fill InSum and OutSum. InPrice and OutPrice are
    // left unset.
    while (moves.next())
        movements.append({{QStringLiteral("OpType"), moves.value(0)},
                          {QStringLiteral("Dates"), moves.value(1)},
                          {QStringLiteral("BillNo"), moves.value(2)},
                          {QStringLiteral("GoodsId"), moves.value(3)},
                          {QStringLiteral("GoodsName"), moves.value(4)},
                          {QStringLiteral("InQty"), moves.value(5)},
                          {QStringLiteral("InSum"), moves.value(6)},
                          {QStringLiteral("OutQty"), moves.value(7)},
                          {QStringLiteral("OutSum"), moves.value(8)},
                          {QStringLiteral("StorageNo"), moves.value(9)},
                          {QStringLiteral("StorageName"), moves.value(10)}});
    if (!nonZero(firstQty) && !nonZero(stkQty) && movements.isEmpty())
        return -1;

    // The title row carries only the label and the code.
    appendRow({{QStringLiteral("OpType"), QString(name + QStringLiteral(" /") + code)},
               {QStringLiteral("GoodsId"), code}});
    // At this point recordCount is the index the next row will get, so it is the opening row's
    // index. For example, into empty rows the title goes to 0, the count is 1, and the opening row
    // lands at 1.
    const int opening = m_rows.recordCount();
    appendRow({{QStringLiteral("GoodsId"), code},
               {QStringLiteral("OpType"), openingText()},
               {QStringLiteral("StkQty"), R(firstQty, 4)},
               {QStringLiteral("StkSum"), R(firstSum, 4)}});
    for (const QVariantMap& m : movements)
        appendRow(m);
    // The closing row takes the saved query's closing figures. RunLedgerBalances stops at this row
    // and does not overwrite it.
    appendRow({{QStringLiteral("GoodsId"), code},
               {QStringLiteral("OpType"), closingText()},
               {QStringLiteral("StkQty"), R(stkQty, 4)},
               {QStringLiteral("StkSum"), R(stkSum, 4)}});
    return opening;
}

void StockLedger::RunLedgerBalances(int openingRow) {
    // A -1 returned by AddLedgerBlock lands here and does nothing.
    if (openingRow < 0 || openingRow >= m_rows.recordCount())
        return;
    double qty = R(m_rows.valueAt(openingRow, QStringLiteral("StkQty")).toDouble(), 4);
    double sum = R(m_rows.valueAt(openingRow, QStringLiteral("StkSum")).toDouble(), 4);
    for (int r = openingRow + 1; r < m_rows.recordCount(); ++r) {
        if (m_rows.valueAt(r, QStringLiteral("OpType")).toString() == closingText())
            break;
        const auto at = [&](const char* f) {
            return m_rows.valueAt(r, QString::fromLatin1(f)).toDouble();
        };
        // Each movement adds its in-amounts and takes away its out-amounts. For example, an
        // opening 10 with In 5 and Out 3 gives 12 on that row, and the next row starts from 12.
        qty = R(qty + at("InQty") - at("OutQty"), 4);
        sum = R(sum + at("InSum") - at("OutSum"), 4);
        // Every movement row is written back in place, so the cursor ends on the block's last
        // movement.
        m_rows.moveTo(r);
        m_rows.setValue(QStringLiteral("StkQty"), qty);
        m_rows.setValue(QStringLiteral("StkSum"), sum);
        m_rows.post();
    }
}

bool IsStockBillNo(const QString& billNo) {
    static const QStringList prefixes = {
        QStringLiteral("PD"), QStringLiteral("TJ"), QStringLiteral("JH"),
        QStringLiteral("JT"), QStringLiteral("DB"), QStringLiteral("QJ"),
        QStringLiteral("QC"), QStringLiteral("XS"), QStringLiteral("XT")};
    // The first two characters are compared without regard to case, so "jh001" matches "JH". A
    // number shorter than two characters never matches.
    return prefixes.contains(billNo.left(2).toUpper());
}

}  // namespace reports
