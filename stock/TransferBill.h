#pragma once

#include "stock/StockBill.h"

#include <QDate>
#include <QHash>

namespace stock {

// Header of a transfer bill (调拨单).
struct TransferHeader {
    QDate date;
    QString outStorageCode;  // 调出仓
    QString outStorageName;
    QString inStorageCode;  // 调入仓
    QString inStorageName;
    QString clerkCode;  // 经办人
};

// Goods moved from one storage to another: they leave the out storage at its cost price and
// enter the in storage at the line amount, which re-averages the in storage's cost; a line at
// the default price (the out storage's cost price, taken again at the save while the user has
// not changed the price given) brings its out cost whole. Each line writes two ledger rows,
// 调拨出仓 and 调拨入仓.
class TransferBill : public StockBill {
public:
    TransferBill();

    TransferHeader header;

    // Sums := R(Quantity × Price, SumDeci); an emptied price becomes the default again.
    void recomputeLine() override;

protected:
    Outcome checkSave() override;
    void writeMaster(const QString& number, bool adding) override;
    void postLine(int index) override;
    void unpostLine(const db::Record& line) override;
    void linesPosted(MasterValues& master) override;
    Outcome deleteRefusal() override;
    QDate billDate() const override { return header.date; }
    void showHeader(const db::Record& master) override;
    QList<HeaderName> headerNames() const override;
    void clearHeader() override;
    void afterGoodsChosen() override;

private:
    // What a line brings into the in storage: its out cost when its price is that cost a unit,
    // else its amount.
    static double inAmount(double price, double quantity, double sums, double outCost);
    // The price a new line of the goods takes: the out storage's cost price, or the goods
    // item's purchase price where the storage holds none.
    double defaultPrice(const QString& goods) const;
};

}  // namespace stock
