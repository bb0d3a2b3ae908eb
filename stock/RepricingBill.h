#pragma once

#include "stock/StockBill.h"

#include <QDate>

namespace stock {

// Header of a cost re-pricing bill (调价单).
struct RepricingHeader {
    QDate date;
    QString storageCode;
    QString storageName;
    QString remarks;
};

// Changes the unit cost of goods held in one storage without moving any quantity: a line that
// covers the whole stock sets its cost price outright, one that covers part of it replaces that
// part's value and averages the row. Each line writes a ledger row 成本调价 with quantity 0 and
// the change of the stock value as its cost. A saved re-pricing is final; its lines show beside
// what was asked what the books re-priced at their moment (RepricedQty, CostSum), which a
// purchase deleted under it may have made less.
class RepricingBill : public StockBill {
public:
    RepricingBill();

    RepricingHeader header;

    // Sums := R(Quantity × Price, SumDeci).
    void recomputeLine() override;

protected:
    bool isFinal() const override { return true; }
    Outcome checkSave() override;
    void writeMaster(const QString& number, bool adding) override;
    void postLine(int index) override;
    void unpostLine(const db::Record&) override {}
    QDate billDate() const override { return header.date; }
    void showHeader(const db::Record& master) override;
    QList<HeaderName> headerNames() const override;
    void clearHeader() override;
    void afterGoodsChosen() override;
    void showLineFigures() override;

private:
    double stockQuantity(const QString& goodsId) const;
};

}  // namespace stock
