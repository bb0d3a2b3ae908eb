#pragma once

#include "base/BillContract.h"
#include "platform/db/Condition.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Connection;
}

namespace stock {

struct StockRow;
using bill::Outcome;

// One line of an opening-stock batch.
struct OpeningLine {
    QString goodsId;
    double quantity = 0;
    double price = 0;
    double sums = 0;
};

// One FirstStock row.
struct OpeningEntry {
    qint64 id = 0;
    QString goodsId;
    QString storageNo;
    double quantity = 0;
    double price = 0;
    double sums = 0;
    QString remark;
    // Left by every write of the entry: shown with one mark and stored with another, it was
    // changed since.
    QString mark;
};

// Values again from its opening every stock of the goods item that has none (no opening columns,
// no entry): those that start at its 进货参考价, after that price changed. Inside the caller's
// transaction; a closed month it would change is refused (bill::Refusal naming the month).
void revalueAtInPrice(const db::Connection& conn, const QString& goodsId);

// The opening stock: the FirstStock rows and the opening columns of GoodsStock, which always move
// together. An entry replaces the pair's earlier opening contribution in the stock row (its
// Quantity and CostSum keep every movement since), so stock = opening + ledger holds. An opening
// stands before every bill: once a month has been closed no opening is entered, changed or
// deleted. Every write runs in one
// transaction; a refusal or failure writes nothing.
class OpeningStock {
public:
    explicit OpeningStock(const db::Connection& conn);

    // True once any month has been closed.
    bool locked() const;
    OpeningEntry entry(qint64 id) const;
    // The goods of lines that already have an opening figure in the storage.
    QStringList existing(const QString& storageNo, const QList<OpeningLine>& lines) const;
    // Enters a batch for one storage. With overwrite, a pair that has a figure gets the new one;
    // without it such a pair keeps its figure and its line is left out (named in skipped); the
    // other lines are entered. A goods item twice in the batch meets its own earlier line as such
    // a pair: the later line wins with overwrite, else the first (the later named in skipped).
    // Once a month is closed the batch is refused, naming the month (judged inside the write).
    Outcome saveBatch(const QString& storageNo, const QString& remark,
                      const QList<OpeningLine>& lines, bool overwrite,
                      QStringList* skipped = nullptr) const;
    // Changes one entry's figures and remark (goods and storage stay). The month and the entry
    // are judged inside the write: closed since, or the entry deleted since, it is refused.
    Outcome edit(qint64 id, double quantity, double price, double sums,
                 const QString& remark) const;
    // The same for the entry as it was shown: changed since (its mark is another), refused.
    Outcome edit(const OpeningEntry& shown, double quantity, double price, double sums,
                 const QString& remark) const;
    // Deletes one entry and takes its contribution out of the stock row.
    Outcome remove(qint64 id) const;

    // The list's filter: storage code or text, goods code or text, category key with its
    // sub-categories; fields left empty select all.
    static db::Condition filter(const QString& storageCode, const QString& storageText,
                                const QString& goodsCode, const QString& goodsText,
                                const QString& sortKey);

private:
    Outcome lockedRefusal() const;
    // Inside a write: the entry as stored, refused when a month is closed, the entry is gone or
    // (given a shown mark) it was changed since.
    OpeningEntry judgedEntry(qint64 id, const std::optional<QString>& shownMark) const;
    Outcome change(qint64 id, const std::optional<QString>& shownMark, double quantity,
                   double price, double sums, const QString& remark) const;
    // The replacement rule on the stock row of a pair; throws a refusal when the stock would go
    // below zero where that is not allowed.
    void apply(const QString& goodsId, const QString& storageNo, double quantity, double price,
               double sums) const;
    // The removal rule.
    void takeOut(const QString& goodsId, const QString& storageNo) const;
    Outcome run(const std::function<void()>& writes, const QString& failureText) const;
    // Whether a ledger row moves the stock.
    bool moved(const QString& goodsId, const QString& storageNo) const;
    // Values the stock again from its opening entry on; unless negative stock is allowed, a
    // moment left short is refused (removal: said of a delete).
    void revalue(const QString& goodsId, const QString& storageNo, bool removal = false) const;

    const db::Connection& m_conn;
};

}  // namespace stock
