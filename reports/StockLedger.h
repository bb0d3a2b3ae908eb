#pragma once

#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace reports {

// The stock ledger of goods items over a period, built in the window's own rows (no table two
// windows could share): per goods a title row (name + " /" + code), an opening row "期初结存",
// every movement in date order with the running quantity and cost value, and a closing row
// "期末结存" with the saved query's figures. A user without 查看成本价 sees no change of value
// without quantity (成本调价) among the movements.
class StockLedger {
public:
    StockLedger(const db::Connection& conn, data::DataSet& rows);

    // The fields of the ledger rows; the set opens empty.
    static void setupFields(data::DataSet& rows);

    // Empties the rows and adds one block per goods item whose code is text or hint, or whose
    // name or pinyin code is text, in code order. storage empty: every storage. Returns the blocks
    // added.
    int Find(const QString& text, const QString& hint, const QString& storage, const QDate& from,
             const QDate& to);
    // Appends the block of one goods item; returns its opening row, or -1 when the goods had no
    // stock at either end and no movement (no block at all).
    int AddLedgerBlock(const QString& code, const QString& name, const QString& storage,
                       const QDate& from, const QDate& to);
    // Running balances from the block's opening row up to its closing row (left as it is).
    void RunLedgerBalances(int openingRow);

    static QString openingText() { return QStringLiteral("期初结存"); }
    static QString closingText() { return QStringLiteral("期末结存"); }

private:
    void appendRow(const QVariantMap& values);

    const db::Connection& m_conn;
    data::DataSet& m_rows;
};

// Whether a ledger row's bill number belongs to a stock bill the ledger can open.
bool IsStockBillNo(const QString& billNo);

}  // namespace reports
