#pragma once

#include "StockFixture.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "stock/LineAmounts.h"
#include "stock/OtherStockBill.h"
#include "stock/PurchaseBill.h"
#include "stock/PurchaseReturnBill.h"
#include "stock/QMExportStock.h"
#include "stock/SalesBill.h"
#include "stock/SalesReturnBill.h"
#include "stock/StockTakeBill.h"
#include "stock/TransferBill.h"
#include "support/BooksUnchanged.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QSqlRecord>

// The stock bill kinds the sequence tests make, in this order.
enum StockKind { Purchase, Sale, PurchaseReturn, SalesReturn, Transfer, OtherIn, OtherOut, Take };
inline std::unique_ptr<stock::StockBill> makeStockBill(int kind) {
    switch (kind) {
        case Purchase:
            return std::make_unique<stock::PurchaseBill>();
        case Sale:
            return std::make_unique<stock::SalesBill>();
        case PurchaseReturn:
            return std::make_unique<stock::PurchaseReturnBill>();
        case SalesReturn:
            return std::make_unique<stock::SalesReturnBill>();
        case Transfer:
            return std::make_unique<stock::TransferBill>();
        case OtherIn:
            return std::make_unique<stock::OtherInBill>();
        case OtherOut:
            return std::make_unique<stock::OtherOutBill>();
        default:
            return std::make_unique<stock::StockTakeBill>();
    }
}

// Appends a line the way the window does: goods first (defaults follow), then quantity and price.
inline void addLine(stock::GoodsLines& bill, const QString& goods, double quantity, double price) {
    data::DataSet& l = bill.lines();
    l.append();
    bill.putGoods(goods);
    l.setValue(QStringLiteral("Quantity"), quantity);
    l.setValue(QStringLiteral("Price"), price);
    bill.recomputeLine();
    l.post();
}

// Saves the bill; statements gets every statement the save starts (a trigger's program not
// counted).
inline bill::Outcome saveTracing(stock::StockBill& bill, QStringList& statements) {
    sqlite3* handle = *static_cast<sqlite3* const*>(
        StockFixtureAccess::conn().database().driver()->handle().constData());
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* list, void*, void* text) {
            const QString sql = QString::fromUtf8(static_cast<const char*>(text));
            if (!sql.startsWith(QStringLiteral("--")))  // a trigger's program
                static_cast<QStringList*>(list)->append(sql);
            return 0;
        },
        &statements);
    const bill::Outcome saved = bill.save();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return saved;
}

// A field of every line, joined by commas.
inline QString lineValues(const stock::GoodsLines& bill, const QString& field) {
    QStringList out;
    for (int r = 0; r < bill.lines().recordCount(); ++r)
        out << bill.lines().valueAt(r, field).toString();
    return out.join(u',');
}

inline void setLineValue(stock::GoodsLines& bill, int row, const QString& field, double value) {
    data::DataSet& l = bill.lines();
    l.moveTo(row);
    l.setValue(field, value);
    bill.recomputeLine();
    l.post();
}

// Deletes a saved bill of the kind, the question answered.
template <class Bill>
void removeBill(const QString& number, ui::ScriptedMessages& messages) {
    Bill bill;
    ASSERT_TRUE(isDone(bill.showBill(number)));
    messages.answer(ui::okText());
    ASSERT_TRUE(isDone(bill.remove()));
}

inline void startPurchase(stock::PurchaseBill& bill, const QString& storage = QStringLiteral("K1"),
                          const QString& supplier = QStringLiteral("S1")) {
    ASSERT_TRUE(bill.newBill());
    bill.header.partnerCode = supplier;
    bill.header.partnerName =
        supplier == QStringLiteral("S1") ? QStringLiteral("华东五金") : QStringLiteral("南方机电");
    bill.header.storageCode = storage;
    bill.header.storageName =
        storage == QStringLiteral("K1") ? QStringLiteral("一号库") : QStringLiteral("二号库");
}

inline void startSale(stock::SalesBill& bill, const QString& storage = QStringLiteral("K1")) {
    ASSERT_TRUE(bill.newBill());
    bill.header.partnerCode = QStringLiteral("C1");
    bill.header.partnerName = QStringLiteral("利民商店");
    bill.header.storageCode = storage;
    bill.header.storageName =
        storage == QStringLiteral("K1") ? QStringLiteral("一号库") : QStringLiteral("二号库");
}

// What the payment or receipt window does when it deletes the money bill of a stock bill.
inline void deleteMoneyBill(bool purchase, const QString& stockBillNo) {
    const QString master = purchase ? QStringLiteral("GoodsIn") : QStringLiteral("GoodsOut");
    const QString money = purchase ? QStringLiteral("GoodsPay") : QStringLiteral("GoodsGet");
    const QString lines = purchase ? QStringLiteral("DetailPay") : QStringLiteral("DetailGet");
    QSqlQuery q = StockFixtureAccess::conn().exec(
        QStringLiteral("select FundBillNo, AccountNo, PaySum from %1 where BillNo = ?").arg(master),
        {stockBillNo});
    if (!q.next() || q.value(0).toString().isEmpty())
        return;
    const QString number = q.value(0).toString();
    TQMExportStock poster;
    poster.setConnection(&StockFixtureAccess::conn());
    poster.DeleteFundDetail(number);
    if (!q.value(1).toString().isEmpty())
        poster.AccountBalance(purchase ? TQMExportStock::Op::In : TQMExportStock::Op::Out,
                              q.value(1).toString(), q.value(2).toDouble());
    StockFixtureAccess::conn().exec(
        QStringLiteral("update %1 set AccountNo = '', PaySum = 0, FundBillNo = '' "
                       "where FundBillNo = ?")
            .arg(master),
        {number});
    StockFixtureAccess::conn().exec(
        QStringLiteral("delete from %1 where FundBillNo = ?").arg(money), {number});
    StockFixtureAccess::conn().exec(
        QStringLiteral("delete from %1 where FundBillNo = ?").arg(lines), {number});
}

// A stock row that is also the opening stock, so that the books' invariants hold from the start.
inline void setOpeningStock(const QString& goods, const QString& storage, double quantity,
                            double costPrice, double costSum) {
    StockFixtureAccess::conn().exec(
        QStringLiteral("insert into GoodsStock (GoodsId, StorageNo, Quantity, CostPrice, CostSum, "
                       "FirstQty, FirstPrice, FirstSum) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {goods, storage, quantity, costPrice, costSum, quantity, costPrice, costSum});
}

// Every row of a table as text, numbers at 4 decimals, the Id column and a bill's change stamp
// (who saved it, when, the save's mark) left out when asked; sorted, so that re-written rows
// compare equal whatever their ids and whoever wrote them again.
inline QStringList dumpTable(const QString& table, bool withIds) {
    QStringList rows;
    QSqlQuery q = StockFixtureAccess::conn().exec(QStringLiteral("select * from ") + table);
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            if (!withIds && (r.fieldName(i).compare(u"Id", Qt::CaseInsensitive) == 0 ||
                             bill::stampColumns().contains(r.fieldName(i), Qt::CaseInsensitive)))
                continue;
            const QVariant v = q.value(i);
            const bool isNumber = v.typeId() == QMetaType::Double ||
                                  v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
            cells << (v.isNull() ? QStringLiteral("<null>")
                      : isNumber ? text::fixed(v.toDouble(), 4)
                                 : v.toString());
        }
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

inline QStringList bookTables() {
    return {QStringLiteral("GoodsIn"),        QStringLiteral("DetailGsIn"),
            QStringLiteral("GoodsOut"),       QStringLiteral("DetailGsO"),
            QStringLiteral("GoodsStock"),     QStringLiteral("GsInOutDlt"),
            QStringLiteral("FundGetPayDlt"),  QStringLiteral("AccountSet"),
            QStringLiteral("GoodsPay"),       QStringLiteral("DetailPay"),
            QStringLiteral("GoodsGet"),       QStringLiteral("DetailGet"),
            QStringLiteral("SupplierPrice"),  QStringLiteral("ClientPrice"),
            QStringLiteral("Goods"),          QStringLiteral("GoodsOtherIn"),
            QStringLiteral("DetailOtherIn"),  QStringLiteral("GoodsOtherOut"),
            QStringLiteral("DetailOtherOut"), QStringLiteral("GoodsMove"),
            QStringLiteral("DetailGsM"),      QStringLiteral("GoodsCheck"),
            QStringLiteral("DetailGsC"),      QStringLiteral("GoodsChgPrice"),
            QStringLiteral("DetailChgPrice")};
}

inline QMap<QString, QStringList> dumpBooks(bool withIds) {
    QMap<QString, QStringList> out;
    for (const QString& t : bookTables())
        out[t] = dumpTable(t, withIds);
    return out;
}
// The book tables with their ids, as refusedUnchanged dumps them.
inline Books booksWithIds() {
    return dumpBooks(true);
}

// Every table of the business database as stored (numbers to the last digit), each row without
// its Id, a bill's change stamp and the columns named "Table.Column" in `skipped`, sorted: a
// save that changes nothing leaves this as it was.
inline QMap<QString, QStringList> dumpEveryTable(const QStringList& skipped = {}) {
    QMap<QString, QStringList> out;
    QSqlQuery t = StockFixtureAccess::conn().exec(
        QStringLiteral("select name from sqlite_master where type = 'table' and name not like "
                       "'sqlite%' and name not like 'GoodsFts%'"));
    while (t.next()) {
        const QString table = t.value(0).toString();
        QStringList rows;
        QSqlQuery q =
            StockFixtureAccess::conn().exec(QStringLiteral("select * from \"") + table + u'"');
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) {
                if (r.fieldName(i).compare(u"Id", Qt::CaseInsensitive) == 0 ||
                    bill::stampColumns().contains(r.fieldName(i), Qt::CaseInsensitive) ||
                    skipped.contains(table + u'.' + r.fieldName(i), Qt::CaseInsensitive))
                    continue;
                const QVariant v = q.value(i);
                cells << (v.isNull()                        ? QStringLiteral("<null>")
                          : v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                            : v.toString());
            }
            rows << cells.join(u'|');
        }
        rows.sort();
        out[table] = rows;
    }
    return out;
}

// dumpEveryTable as a delete gives it back: the price memories keep the last price agreed.
inline QMap<QString, QStringList> dumpBooksToRestore() {
    QMap<QString, QStringList> out = dumpEveryTable(
        {QStringLiteral("Goods.LastInPrice"), QStringLiteral("Goods.LastSalePrice")});
    for (const char* memory : {"SupplierPrice", "ClientPrice"})
        out.remove(QString::fromLatin1(memory));
    return out;
}

// The books' invariants: every stock row is its opening plus its ledger (quantity and cost), no
// ledger row lacks its stock row, and every account is its opening plus its journal.
inline void expectBooksBalance(const std::string& step) {
    const db::Connection& conn = StockFixtureAccess::conn();
    QSqlQuery q = conn.exec(
        QStringLiteral("select s.GoodsId, s.StorageNo, s.Quantity, s.CostSum, "
                       "s.FirstQty + coalesce(sum(l.InQty - l.OutQty), 0), "
                       "s.FirstSum + coalesce(sum(l.InCostSum - l.OutCostSum), 0) "
                       "from GoodsStock s left join GsInOutDlt l "
                       "on l.GoodsId = s.GoodsId and l.StorageNo = s.StorageNo group by s.Id"));
    while (q.next()) {
        const std::string where = step + " " + q.value(0).toString().toStdString() + "/" +
                                  q.value(1).toString().toStdString();
        EXPECT_EQ(R(q.value(2).toDouble(), 4), R(q.value(4).toDouble(), 4)) << where;
        EXPECT_EQ(R(q.value(3).toDouble(), 4), R(q.value(5).toDouble(), 4)) << where;
    }
    // Ledger rows of a goods item and storage without a stock row would be lost money.
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from GsInOutDlt l where not exists "
                                         "(select 1 from GoodsStock s where s.GoodsId = "
                                         "l.GoodsId and s.StorageNo = l.StorageNo)"))
                  .toInt(),
              0)
        << step;
    QSqlQuery a = conn.exec(QStringLiteral(
        "select a.Id, a.BalanceSum, a.FirstSum + coalesce(sum(j.GetSum - j.PaySum), 0) "
        "from AccountSet a left join FundGetPayDlt j on j.AccountNo = a.Id group by a.Id"));
    while (a.next())
        EXPECT_EQ(R(a.value(1).toDouble(), 4), R(a.value(2).toDouble(), 4))
            << step << " " << a.value(0).toString().toStdString();
}

// No stock row's cost runs away: cost price and cost per unit held (at least one) stay within
// limit in magnitude. A moving average divided by a quantity near zero grows without bound.
inline void expectCostsBounded(const std::string& step, double limit) {
    const db::Connection& conn = StockFixtureAccess::conn();
    QSqlQuery q =
        conn.exec(QStringLiteral("select GoodsId, StorageNo, CostPrice, CostSum, Quantity "
                                 "from GoodsStock where abs(CostPrice) > ? or "
                                 "abs(CostSum) > ? * max(1, abs(Quantity))"),
                  {limit, limit});
    while (q.next())
        ADD_FAILURE() << step << " " << q.value(0).toString().toStdString() << "/"
                      << q.value(1).toString().toStdString() << " cost price "
                      << q.value(2).toDouble() << ", cost " << q.value(3).toDouble()
                      << ", quantity " << q.value(4).toDouble();
}

// The books to the last stored digit: every figure is stored at four decimals, every stock row is
// exactly its opening plus its ledger, an empty stock is worth nothing and one in hand not less,
// the monthly ledger totals are the ledger's, and every account is its opening plus its journal.
inline void expectBooksExact(const std::string& step) {
    const db::Connection& conn = StockFixtureAccess::conn();
    QSqlQuery q = conn.exec(QStringLiteral(
        "select s.GoodsId, s.StorageNo, s.Quantity, s.CostSum, "
        "R(s.FirstQty + coalesce(sum(l.InQty), 0) - coalesce(sum(l.OutQty), 0), 4), "
        "R(s.FirstSum + coalesce(sum(l.InCostSum), 0) - coalesce(sum(l.OutCostSum), 0), 4) "
        "from GoodsStock s left join GsInOutDlt l "
        "on l.GoodsId = s.GoodsId and l.StorageNo = s.StorageNo group by s.Id"));
    while (q.next()) {
        const std::string where = step + " " + q.value(0).toString().toStdString() + "/" +
                                  q.value(1).toString().toStdString();
        const double quantity = q.value(2).toDouble(), value = q.value(3).toDouble();
        EXPECT_EQ(quantity, R(quantity, 4)) << where;
        EXPECT_EQ(value, R(value, 4)) << where;
        EXPECT_EQ(quantity, q.value(4).toDouble()) << where;
        EXPECT_EQ(value, q.value(5).toDouble()) << where;
        if (quantity == 0) {
            EXPECT_EQ(value, 0) << where << " empty stock with a value";
        }
        if (quantity > 0) {
            EXPECT_GE(value, 0) << where << " stock in hand worth less than nothing";
        }
    }
    const QStringList ledgerColumns = {"InQty",  "InPrice",  "InCostSum",  "InSum",
                                       "OutQty", "OutPrice", "OutCostSum", "OutSum"};
    for (const QString& c : ledgerColumns)
        EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from GsInOutDlt where %1 <> "
                                             "R(%1, 4)")
                                  .arg(c))
                      .toInt(),
                  0)
            << step << " ledger " << c.toStdString();
    const QStringList lineTables = {"DetailGsIn", "DetailGsO", "DetailGsInT",   "DetailGsOutT",
                                    "DetailGsM",  "DetailGsC", "DetailOtherIn", "DetailOtherOut"};
    for (const QString& t : lineTables)
        EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from %1 where Quantity <> "
                                             "R(Quantity, 4) or Price <> R(Price, 4) or "
                                             "Sums <> R(Sums, 4)")
                                  .arg(t))
                      .toInt(),
                  0)
            << step << " lines " << t.toStdString();
    EXPECT_EQ(
        conn.scalar(QStringLiteral("select count(*) from GsInOutMonth m where InQty <> R(InQty, 4) "
                                   "or InCostSum <> R(InCostSum, 4) or OutQty <> R(OutQty, 4) or "
                                   "OutCostSum <> R(OutCostSum, 4) or InCostSum <> (select "
                                   "R(coalesce(sum(InCostSum), 0), 4) from GsInOutDlt l where "
                                   "l.GoodsId = m.GoodsId and l.StorageNo = m.StorageNo and "
                                   "substr(l.Dates, 1, 7) = m.Months)"))
            .toInt(),
        0)
        << step << " monthly ledger totals";
    QSqlQuery a = conn.exec(QStringLiteral(
        "select a.Id, a.BalanceSum, R(a.FirstSum + coalesce(sum(j.GetSum - j.PaySum), 0), 4) "
        "from AccountSet a left join FundGetPayDlt j on j.AccountNo = a.Id group by a.Id"));
    while (a.next())
        EXPECT_EQ(a.value(1).toDouble(), a.value(2).toDouble())
            << step << " " << a.value(0).toString().toStdString();
}
