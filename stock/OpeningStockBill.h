#pragma once

#include "platform/db/Condition.h"
#include "stock/StockBill.h"

namespace stock {

// The batch entry of opening stock: the lines of a stock bill (entered by code, barcode, name or
// the picker within the bill length) for one storage, saved as opening figures instead of a
// numbered bill. A saved batch leaves the entry empty in browse state.
class OpeningStockBill : public StockBill {
public:
    OpeningStockBill();

    struct Header {
        QString storageNo;
        QString remark;
    } header;

    // Saves the lines as opening figures of the storage (lines without goods are dropped).
    // Where a line meets an entry already there, it asks whether to overwrite; on No (and
    // always once a month is closed) those lines are left out and the rest are saved.
    Outcome save() override;
    // Appends a line for every goods item the condition selects: quantity 0 at its purchase
    // price; the bill length does not limit this fill.
    void fillGoods(const db::Condition& goodsCondition);
    // The goods left out by the last save because they had an entry already.
    const QStringList& skipped() const { return m_skipped; }
    // The goods the last save entered.
    int savedLines() const { return m_savedLines; }

    void recomputeLine() override;

protected:
    Outcome checkSave() override { return Outcome::done(); }
    void writeMaster(const QString&, bool) override {}
    void PostLine(int) override {}
    void UnpostLine(const db::Record&) override {}
    Outcome deleteRefusal() override {
        return Outcome::refused(QStringLiteral("期初库存不是单据!"));
    }
    void ShowBill(const db::Record&) override {}
    void ClearHeader() override { header = {}; }
    void AfterGoodsChosen() override;
    // Ticked goods come in without stock, a goods item chosen alone into a line keeps its
    // quantity; a typed one gets 1.
    std::optional<double> EntryQuantity(GoodsEntry entry) const override;
    QDate billDate() const override { return {}; }

private:
    QStringList m_skipped;
    int m_savedLines = 0;
};

}  // namespace stock
