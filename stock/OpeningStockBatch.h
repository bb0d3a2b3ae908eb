#pragma once

#include "base/BillContract.h"
#include "platform/db/Condition.h"
#include "stock/GoodsLines.h"

#include <QStringList>

namespace stock {

// The batch entry of opening stock: goods lines (entered by code, barcode, name or the picker
// within the bill length) for one storage, saved as that storage's opening figures through
// OpeningStock. The bill window drives it by the bill contract: 新增 starts a batch and 保存
// enters it, leaving the entry empty in browse state. A batch has no number: nothing is shown,
// edited, deleted or paged to.
class OpeningStockBatch : public bill::BillLogic, public GoodsLines {
public:
    OpeningStockBatch();

    struct Header {
        QString storageNo;
        QString remark;
    } header;

    QString moduleCode() const override;
    bill::State state() const override { return m_state; }
    // "新单" while a batch is entered.
    QString billNo() const override;
    // Saves a batch being entered first (when it has lines), then the add right, an empty batch.
    Outcome newBill() override;
    // Enters the lines as opening figures of the storage (lines without goods are dropped).
    // Where a line meets an entry already there, it asks whether to overwrite; on No (and
    // always once a month is closed) those lines are left out and the rest are saved.
    Outcome save() override;
    void cancel() override;
    // Refused: a batch is no bill.
    Outcome showBill(const QString& number) override;
    Outcome beginEdit() override;
    Outcome remove() override;
    Outcome navigate(bill::Nav nav) override;
    int saveCount() const override { return m_saveCount; }
    // The storage of the last batch saved.
    QString savedBillNo() const override { return m_savedStorage; }

    // Appends a line for every goods item the condition selects: quantity 0 at its purchase
    // price; the bill length does not limit this fill.
    void fillGoods(const db::Condition& goodsCondition);
    // The goods left out by the last save because they had an entry already.
    const QStringList& skipped() const { return m_skipped; }
    // The goods the last save entered.
    int savedLines() const { return m_savedLines; }

    void recomputeLine() override;

protected:
    void afterGoodsChosen() override;
    // Ticked goods come in without stock, a goods item chosen alone into a line keeps its
    // quantity; a typed one gets 1.
    std::optional<double> entryQuantity(GoodsEntry entry) const override;

private:
    // Empty lines and header.
    void clear();

    bill::State m_state = bill::State::Browse;
    int m_saveCount = 0;
    QString m_savedStorage;
    QStringList m_skipped;
    int m_savedLines = 0;
};

}  // namespace stock
