#pragma once

#include "StockFixture.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "stock/LineAmounts.h"
#include "stock/PurchaseBill.h"
#include "stock/QMExportStock.h"
#include "stock/SalesBill.h"

#include <QSqlRecord>

// Appends a line the way the window does: goods first (defaults follow), then quantity and price.
inline void addLine(stock::StockBill& bill, const QString& goods, double quantity, double price) {
    data::DataSet& l = bill.lines();
    l.append();
    bill.putGoods(goods);
    l.setValue(QStringLiteral("Quantity"), quantity);
    l.setValue(QStringLiteral("Price"), price);
    stock::computeLine(l);
    l.post();
}

inline void setLineValue(stock::StockBill& bill, int row, const QString& field, double value) {
    data::DataSet& l = bill.lines();
    l.moveTo(row);
    l.setValue(field, value);
    stock::computeLine(l);
    l.post();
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

// Every row of a table as text, numbers at 4 decimals, the Id column left out when asked;
// sorted, so that re-written rows compare equal whatever their ids.
inline QStringList dumpTable(const QString& table, bool withIds) {
    QStringList rows;
    QSqlQuery q = StockFixtureAccess::conn().exec(QStringLiteral("select * from ") + table);
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            if (!withIds && r.fieldName(i).compare(u"Id", Qt::CaseInsensitive) == 0)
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
    return {QStringLiteral("GoodsIn"),       QStringLiteral("DetailGsIn"),
            QStringLiteral("GoodsOut"),      QStringLiteral("DetailGsO"),
            QStringLiteral("GoodsStock"),    QStringLiteral("GsInOutDlt"),
            QStringLiteral("FundGetPayDlt"), QStringLiteral("AccountSet"),
            QStringLiteral("GoodsPay"),      QStringLiteral("DetailPay"),
            QStringLiteral("GoodsGet"),      QStringLiteral("DetailGet"),
            QStringLiteral("SupplierPrice"), QStringLiteral("ClientPrice"),
            QStringLiteral("Goods")};
}

inline QMap<QString, QStringList> dumpBooks(bool withIds) {
    QMap<QString, QStringList> out;
    for (const QString& t : bookTables())
        out[t] = dumpTable(t, withIds);
    return out;
}

// Compares two dumps table by table and names the rows that differ.
inline void expectSameBooks(const QMap<QString, QStringList>& actual,
                            const QMap<QString, QStringList>& expected, const std::string& what) {
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QStringList a = actual.value(it.key());
        if (a == it.value())
            continue;
        ADD_FAILURE() << what << ": " << it.key().toStdString() << " differs\n  now:    "
                      << a.join(QStringLiteral("\n          ")).toStdString() << "\n  before: "
                      << it.value().join(QStringLiteral("\n          ")).toStdString();
    }
}
