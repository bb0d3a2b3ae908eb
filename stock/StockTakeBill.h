#pragma once

#include "platform/db/Condition.h"
#include "stock/StockBill.h"

#include <QDate>
#include <QSet>
#include <optional>
#include <utility>

namespace stock {

// Header of a stock-take bill (盘点单).
struct StockTakeHeader {
    QDate date;
    QString storageCode;  // 盘点仓
    QString storageName;
    QString clerkCode;  // 盘点人
};

// What the batch fill takes from the stock of one storage; empty fields select all.
struct StockCheckCondition {
    QString storageCode;
    QString goodsCode;
    QString goodsName;                  // part of the name
    QString sortKey;                    // a category with its sub-categories
    std::optional<double> minQuantity;  // 库存数量>=
};

// A count of goods in one storage: each line holds the book quantity (Quantity1), the counted
// quantity (Quantity2) and the difference (Quantity), valued at the storage's cost price. The
// lines of one goods item count together: the first holds the book, the others book 0. Saving
// moves each non-zero difference into the storage at its average cost and writes a ledger row
// 调整库存. A saved stock-take is final.
class StockTakeBill : public StockBill {
public:
    StockTakeBill();

    StockTakeHeader header;

    // Puts a goods item into the current line; refuses ("请先输入仓库编码!") without a storage.
    Outcome putCountedGoods(const QString& goodsId);
    // The batch fill: a line for every stock row of the condition (the saved query Querystock)
    // with its quantity as book and counted quantity and its cost price; lines already entered
    // stay. Only while a new bill is entered; refused without a storage.
    Outcome fillFromStock(const StockCheckCondition& condition);
    static db::Condition stockCondition(const StockCheckCondition& condition);
    // Quantity := Quantity2 − Quantity1; Sums := Quantity × Price, not rounded.
    void recomputeLine() override;
    // The counted lines whose book moved since they showed it (another bill saved meanwhile),
    // each named with the book it showed and the book now, as the question before the save;
    // empty when none moved (or the stock cannot be read: the save then says why).
    QString movedBooks() const;
    // Every counted line shows its book as it stands now, with its difference and amount.
    void showCurrentBooks();

protected:
    bool isFinal() const override { return true; }
    Outcome checkSave() override;
    void writeMaster(const QString& number, bool adding) override;
    void postLine(int index) override;
    void linesPosted(MasterValues& master) override;
    void unpostLine(const db::Record&) override {}
    QDate billDate() const override { return header.date; }
    void showHeader(const db::Record& master) override;
    QList<HeaderName> headerNames() const override;
    void clearHeader() override;
    void afterGoodsChosen() override;

private:
    // The book of a goods item in the storage now: quantity and cost price (0 and 0 without a
    // stock row).
    std::pair<double, double> bookOf(const QString& goodsId) const;
    // A line above row holds the same goods item.
    bool countedAbove(int row) const;
    // The book a line shows: the stock's quantity on the item's first line, 0 on the others.
    double lineBook(int row, double stockQuantity) const;
    // The goods items (case folded) whose first line this save has posted.
    QSet<QString> m_booked;
};

}  // namespace stock
