#pragma once

#include "stock/StockBill.h"

#include <QDate>

namespace stock {

// Header of a stock-take bill (盘点单).
struct StockTakeHeader {
    QDate date;
    QString storageCode;  // 盘点仓
    QString storageName;
    QString clerkCode;  // 盘点人
};

// A count of goods in one storage: each line holds the book quantity (Quantity1), the counted
// quantity (Quantity2) and the difference (Quantity), valued at the storage's cost price. Saving
// moves each non-zero difference into the storage at its average cost and writes a ledger row
// 调整库存. A saved stock-take is final.
class StockTakeBill : public StockBill {
public:
    StockTakeBill();

    StockTakeHeader header;

    // Puts a goods item into the current line; refuses ("请先输入仓库编码!") without a storage.
    Outcome putCountedGoods(const QString& goodsId);
    // Quantity := Quantity2 − Quantity1; Sums := Quantity × Price, not rounded.
    void recomputeLine() override;

protected:
    bool isFinal() const override { return true; }
    Outcome ValidateBill() override;
    void SaveMaster(QVariantMap& master) override;
    void PostLine(int index) override;
    void UnpostLine(const QSqlRecord&) override {}
    Outcome CanDelete() override { return Outcome::done(); }
    QDate billDate() const override { return header.date; }
    void ShowBill(const QSqlRecord& master) override;
    void ClearHeader() override;
    void AfterGoodsChosen() override;
};

}  // namespace stock
