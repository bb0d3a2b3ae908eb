#pragma once

#include "stock/StockBill.h"

#include <QDate>
#include <QStringList>

namespace stock {

// Header of an other goods-in or goods-out bill.
struct OtherHeader {
    QDate date;
    QString type;  // 入仓类型 / 出库类型: any text, the list only offers some
    QString originalNo;
    QString storageCode;
    QString storageName;
    QString remarks;
    QString clerkCode;  // 经办人
};

// Goods brought into or taken out of one storage for a reason other than trade: every line moves
// at the storage's average cost; the line's price and amount are informative only. No partner,
// no money, no price memory.
class OtherStockBill : public StockBill {
public:
    OtherHeader header;

    // The kinds the type field offers; the first is the one a new bill starts with.
    const QStringList& types() const { return m_types; }

    // Sums := R(Quantity × Price, SumDeci); no rebate, no tax.
    void recomputeLine() override;

protected:
    OtherStockBill(const BillKind& kind, int direction, QStringList types, QString typeColumn,
                   QString briefHead);

    Outcome checkSave() override;
    void writeMaster(const QString& number, bool adding) override;
    void postLine(int index) override;
    // Takes a stored line back at the cost it moved with.
    void unpostLine(const db::Record& line) override;
    Outcome deleteRefusal() override;
    QDate billDate() const override { return header.date; }
    void showHeader(const db::Record& master) override;
    QList<HeaderName> headerNames() const override;
    void clearHeader() override;
    void afterGoodsChosen() override;

private:
    Op op() const;

    int m_direction;  // +1 goods come in, -1 they go out
    QStringList m_types;
    QString m_typeColumn;
    QString m_briefHead;
};

// 其他入仓单: surplus, borrowing, lent goods coming back, returned material, gifts received.
class OtherInBill : public OtherStockBill {
public:
    OtherInBill();
};

// 其他出仓单: write-offs, lending, requisitions, gifts, consignment.
class OtherOutBill : public OtherStockBill {
public:
    OtherOutBill();
};

}  // namespace stock
