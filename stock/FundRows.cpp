/*
 * Writes receipt or payment rows into the master and detail tables that a FundTables names:
 * insertMaster and insertLine for new bills, updateMoved and updateSettled for later changes. Each
 * method hands keptWriter one of the class's optional RowWriter members with its table and column
 * list, plus the FundBillNo key for updates. The value list that follows must match those columns
 * position by position.
 */
#include "stock/FundRows.h"

#include "base/BillBase.h"
#include "base/BillValues.h"
#include "platform/text/DateText.h"

namespace stock {

using bill::currency;
using bill::keptWriter;
using bill::nonNull;

// A function-local static is built once, so the reference that FundRows keeps in m_tables stays
// valid; receipt lines carry no ItemIndex.
const FundTables& receiptTables() {
    static const FundTables tables{QStringLiteral("GoodsGet"), QStringLiteral("DetailGet"),
                                   QStringLiteral("Client"), false};
    return tables;
}

// Payment lines carry ItemIndex, so insertLine adds that sixth column for them.
const FundTables& paymentTables() {
    static const FundTables tables{QStringLiteral("GoodsPay"), QStringLiteral("DetailPay"),
                                   QStringLiteral("Supplier"), true};
    return tables;
}

void FundRows::insertMaster(const db::Connection& conn, const FundMaster& m) {
    // The stamp columns and stamp values are appended last to both lists, which keeps them
    // aligned. OriginalNo is passed as given, unlike the texts wrapped in nonNull.
    keptWriter(
        m_master, conn, m_tables.master,
        QStringList{QStringLiteral("FundBillNo"), QStringLiteral("Dates"), m_tables.partnerColumn,
                    QStringLiteral("PayType"), QStringLiteral("PaySum"), QStringLiteral("Operator"),
                    QStringLiteral("OriginalNo"), QStringLiteral("Remarks"),
                    QStringLiteral("AccountNo"), QStringLiteral("Clerk")} +
            bill::stampColumns())
        .insert(QVariantList{m.number, text::dateText(m.date), nonNull(m.partner), m.payType,
                             currency(m.amount), nonNull(m.operatorName), m.originalNo,
                             nonNull(m.remarks), nonNull(m.account), nonNull(m.clerk)} +
                bill::stampValues(m.stamp));
}

void FundRows::insertLine(const db::Connection& conn, const FundLine& l) {
    QStringList columns{QStringLiteral("FundBillNo"), QStringLiteral("BillNo"),
                        QStringLiteral("ThisPay"), QStringLiteral("ThisDecSum"),
                        QStringLiteral("Settle")};
    QVariantList values{l.number, nonNull(l.billNo), currency(l.thisPay), currency(l.thisDecSum),
                        l.settle ? 1 : 0};
    // A FundRows keeps one tables reference, so every line it writes has the same column count:
    // six for payments, five for receipts.
    if (m_tables.lineIndex) {
        columns << QStringLiteral("ItemIndex");
        values << l.itemIndex;
    }
    keptWriter(m_line, conn, m_tables.detail, columns).insert(values);
}

void FundRows::updateMoved(const db::Connection& conn, const FundMaster& m) {
    // PayType, OriginalNo and Remarks are not in the column list, so this update leaves them as
    // they were.
    keptWriter(
        m_movedMaster, conn, m_tables.master,
        QStringList{QStringLiteral("FundBillNo"), QStringLiteral("Dates"), m_tables.partnerColumn,
                    QStringLiteral("PaySum"), QStringLiteral("Operator"),
                    QStringLiteral("AccountNo"), QStringLiteral("Clerk")} +
            bill::stampColumns(),
        {.key = QStringLiteral("FundBillNo")})
        .update(QVariantList{m.number, text::dateText(m.date), nonNull(m.partner),
                             currency(m.amount), nonNull(m.operatorName), nonNull(m.account),
                             nonNull(m.clerk)} +
                bill::stampValues(m.stamp));
    // The detail update is keyed by FundBillNo alone, so the rows of that number take the master
    // amount as ThisPay.
    keptWriter(m_movedLine, conn, m_tables.detail,
               {QStringLiteral("FundBillNo"), QStringLiteral("ThisPay")},
               {.key = QStringLiteral("FundBillNo")})
        .update({m.number, currency(m.amount)});
}

void FundRows::updateSettled(const db::Connection& conn, const QString& number,
                             const QString& billNo, bool settle) {
    // This is keyed by FundBillNo too, so BillNo and Settle are written to the detail rows of that
    // number.
    keptWriter(m_settled, conn, m_tables.detail,
               {QStringLiteral("FundBillNo"), QStringLiteral("BillNo"), QStringLiteral("Settle")},
               {.key = QStringLiteral("FundBillNo")})
        .update({number, nonNull(billNo), settle ? 1 : 0});
}

}  // namespace stock
