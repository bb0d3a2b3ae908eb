/*
 * Keeps the FirstStock entries and the opening columns of GoodsStock in step. saveBatch, edit and
 * remove check the month lock first, then again inside one write run through bill::runWrites.
 * Inside that write, apply or takeOut rewrites the balance row by swapping the earlier opening
 * contribution for the new one, and then the FirstStock row is written with a fresh change mark.
 * When ledger rows have moved the pair, revalue replays the stock from its opening with
 * TQMExportStock and refuses a resulting shortage. revalueAtInPrice replays the storages that have
 * no opening and turns a closed-month change into a refusal.
 */
#include "stock/OpeningStock.h"

#include "base/BillBase.h"
#include "base/BillValues.h"
#include "base/LoginContext.h"
#include "base/Refusal.h"
#include "base/WriteOutcome.h"
#include "platform/db/Connection.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"
#include "stock/GoodsStockTable.h"
#include "stock/QMExportStock.h"
#include "stock/StockChecks.h"

#include <QSqlQuery>

namespace stock {

namespace {
const QString kStock = QStringLiteral("GoodsStock");
}  // namespace

bool OpeningStock::moved(const QString& goods, const QString& storage) const {
    // Prepared once per thread and reused. Only whether a row exists matters, hence limit 1.
    static thread_local const db::Statement any(
        QStringLiteral("select 1 from GsInOutDlt where GoodsId = ? and StorageNo = ? limit 1"));
    return m_conn.scalar(any, {goods, storage}).isValid();
}

void OpeningStock::revalue(const QString& goods, const QString& storage, bool removal) const {
    // Bills have moved the stock: it is its opening and their rows after it, valued again from
    // the opening, each bill's revaluations judged afresh, none kept for a state the change
    // undid.
    if (!moved(goods, storage))
        return;
    TQMExportStock poster;
    poster.setConnection(&m_conn);
    poster.setTableName(kStock);
    poster.replayFromOpening(goods, storage);
    refuseShortage(poster.lowest(), removal);
}

OpeningStock::OpeningStock(const db::Connection& conn) : m_conn(conn) {}

void revalueAtInPrice(const db::Connection& conn, const QString& goodsId) {
    // Storages of the goods item whose row has all-zero opening columns and no FirstStock entry,
    // yet has at least one ledger row.
    const QString unopened(QStringLiteral(
        "select s.StorageNo from GoodsStock s where s.GoodsId = ? and s.FirstQty = 0 and "
        "s.FirstPrice = 0 and s.FirstSum = 0 and not exists (select 1 from FirstStock f where "
        "f.GoodsId = s.GoodsId and f.StorageNo = s.StorageNo) and exists (select 1 from "
        "GsInOutDlt d where d.GoodsId = s.GoodsId and d.StorageNo = s.StorageNo)"));
    // All storages are read before any replay writes to GoodsStock, so the query is not iterated
    // while its table changes.
    QStringList storages;
    QSqlQuery q = conn.exec(unopened, {goodsId});
    while (q.next())
        storages << q.value(0).toString();
    TQMExportStock poster;
    poster.setConnection(&conn);
    poster.setTableName(kStock);
    try {
        for (const QString& storage : std::as_const(storages))
            poster.replayFromOpening(goodsId, storage);
    } catch (const ClosedMonthChange& e) {
        // The month text is split into its first four characters as the year and the text from the
        // sixth character on as the month.
        throw bill::Refusal(
            QStringLiteral("%1年%2月已经月结,进货参考价的改变使该月的库存成本改变,不能保存!")
                .arg(e.month().left(4), e.month().mid(5)));
    }
}

bool OpeningStock::locked() const {
    // Monstat is read on each call, so a month closed after login counts too.
    return Login().AnyMonthClosed ||
           m_conn.scalar(QStringLiteral("select 1 from Monstat limit 1")).isValid();
}

Outcome OpeningStock::lockedRefusal() const {
    // An opening stands before every bill: refused as a bill of the first closed month is.
    const QVariantList first = m_conn.row(
        QStringLiteral("select Years, Months from Monstat order by Years, Months limit 1"));
    // Without any Monstat row, where only the login flag locks, the login's start date is named.
    const QDate month =
        first.isEmpty() ? Login().StartDate : QDate(first[0].toInt(), first[1].toInt(), 1);
    return Outcome::refused(
        QStringLiteral("%1年%2月已经月结,期初库存不能修改!").arg(month.year()).arg(month.month()));
}

namespace {
QString missingText() {
    return QStringLiteral("记录不存在!");
}

// A mark no other write leaves: an entry shown with one mark and stored with another was changed
// since.
QString newMark() {
    return bill::newStamp().mark;
}
}  // namespace

OpeningEntry OpeningStock::entry(qint64 id) const {
    QSqlQuery q =
        m_conn.exec(QStringLiteral("select Id, GoodsId, StorageNo, Quantity, Price, "
                                   "Sums, Remark, ChangeMark from FirstStock where Id = ?"),
                    {id});
    // A missing entry comes back with id 0, which judgedEntry treats as deleted.
    if (!q.next())
        return {};
    return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toDouble(),   q.value(4).toDouble(), q.value(5).toDouble(),
            q.value(6).toString(),   q.value(7).toString()};
}

OpeningEntry OpeningStock::judgedEntry(qint64 id, const std::optional<QString>& shownMark) const {
    // Under the write lock: the month and the entry as they are when the write is made.
    if (locked())
        throw bill::Refusal(lockedRefusal().message);
    const OpeningEntry e = entry(id);
    if (e.id == 0)
        throw bill::Refusal(missingText());
    // Only edit with a shown entry passes a mark. The id-only edit and remove skip this test.
    if (shownMark && e.mark != *shownMark)
        throw bill::Refusal(
            QStringLiteral("%1 在仓库 %2 的期初库存已被修改,本次修改没有存盘,请重新打开后再改。")
                .arg(e.goodsId, e.storageNo));
    return e;
}

QStringList OpeningStock::existing(const QString& storageNo,
                                   const QList<OpeningLine>& lines) const {
    QStringList out;
    // One query per line. A goods item listed twice is named once, compared without case.
    for (const OpeningLine& l : lines)
        if (m_conn
                .scalar(QStringLiteral("select 1 from FirstStock where GoodsId = ? and "
                                       "StorageNo = ?"),
                        {l.goodsId, storageNo})
                .isValid() &&
            !out.contains(l.goodsId, Qt::CaseInsensitive))
            out << l.goodsId;
    return out;
}

Outcome OpeningStock::run(const std::function<void()>& writes, const QString& failureText) const {
    return bill::runWrites(m_conn, writes, failureText, QStringLiteral("FrmFirstStock"));
}

void OpeningStock::apply(const QString& goods, const QString& storage, double quantity,
                         double price, double sums) const {
    const GoodsStockTable table(m_conn, kStock);
    const auto row = table.find(goods, storage);
    // A pair with no stock row simply takes the opening as its balance. The id is unused because
    // setWithOpening matches by goods and storage.
    StockRow balance{0, quantity, price, sums};
    if (row) {
        const auto old = table.opening(goods, storage).value_or(GoodsStockTable::Opening{});
        // New balance = new opening − old opening + current. Old opening 10, current 14 (4 bought
        // since), new opening 12 gives 16.
        balance.quantity = R(quantity - old.quantity + row->quantity, 4);
        // Refused only when the result is negative and lower than the current stock. A stock
        // already at −3 that the change raises to −1 passes.
        if (!Login().IfExcess && balance.quantity < 0 && balance.quantity < row->quantity)
            throw bill::Refusal(shortText(goods, row->quantity, -balance.quantity));
        balance.costSum = R(sums - old.sum + row->costSum, 4);
        // An empty stock keeps the cost price it had; one no bill moved is its opening, price
        // included (an opening of none at a price sets what a first sale from it costs).
        balance.costPrice = balance.quantity == 0
                                ? row->costPrice
                                : R(balance.costSum / balance.quantity, Login().PriceDeci);
        // When the balance equals the entered opening to 4 decimals, the row holds nothing but the
        // opening. The entered price then replaces sum / quantity, unless the stock is empty and
        // bills have moved it.
        if (sameAt(balance.quantity, quantity, 4) && sameAt(balance.costSum, sums, 4) &&
            (balance.quantity != 0 || !moved(goods, storage)))
            balance.costPrice = price;
    }
    table.setWithOpening(goods, storage, balance, {quantity, price, sums});
    // A pair that had no stock row is not replayed.
    if (row)
        revalue(goods, storage);
}

void OpeningStock::takeOut(const QString& goods, const QString& storage) const {
    const GoodsStockTable table(m_conn, kStock);
    const auto row = table.find(goods, storage);
    if (!row)
        return;
    const auto old = table.opening(goods, storage).value_or(GoodsStockTable::Opening{});
    StockRow balance{row->id, R(row->quantity - old.quantity, 4), 0, 0};
    if (!Login().IfExcess && balance.quantity < 0 && balance.quantity < row->quantity)
        throw bill::Refusal(goods + QStringLiteral(" 库存数量不足,不能删除!\n库存为:") +
                            QString::number(row->quantity) + QStringLiteral(",少了") +
                            QString::number(-balance.quantity));
    balance.costSum = R(row->costSum - old.sum, 4);
    // An emptied stock gets the mean of the row's cost price and the old opening price: 5 and 7
    // give 6, rounded to PriceDeci.
    balance.costPrice = balance.quantity != 0
                            ? R(balance.costSum / balance.quantity, Login().PriceDeci)
                            : R((row->costPrice + old.price) / 2, Login().PriceDeci);
    // The opening columns become all zeros.
    table.setWithOpening(goods, storage, balance, {});
    revalue(goods, storage, true);
}

Outcome OpeningStock::saveBatch(const QString& storage, const QString& remark,
                                const QList<OpeningLine>& lines, bool overwrite,
                                QStringList* skipped) const {
    // These checks run before the write and stop at the first failure, so a bad line leaves the
    // whole batch unwritten.
    if (storage.isEmpty())
        return Outcome::refused(QStringLiteral("请输入仓库,否则不能保存!"));
    if (lines.isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    if (!m_conn.scalar(QStringLiteral("select 1 from Storage where Id = ?"), {storage}).isValid())
        return Outcome::refused(QStringLiteral("仓库 %1 不存在,请重新输入!").arg(storage));
    for (const OpeningLine& l : lines) {
        if (!m_conn.scalar(QStringLiteral("select 1 from Goods where Id = ?"), {l.goodsId})
                 .isValid())
            return Outcome::refused(QStringLiteral("商品 %1 不存在,请重新输入!").arg(l.goodsId));
        for (double v : {l.quantity, l.price, l.sums})
            if (!bill::isBookValue(v))
                return Outcome::refused(bill::valueOutOfRangeText());
    }
    return run(
        [&] {
            // Judged under the write lock: the month may have been closed, or an entry made,
            // since the batch asked whether to overwrite.
            if (locked())
                throw bill::Refusal(lockedRefusal().message);
            const bool replaces = overwrite;
            // With overwrite nothing is looked up; every pair, stored or not, takes its line.
            const QStringList taken = replaces ? QStringList() : existing(storage, lines);
            if (skipped)
                *skipped = taken;
            // One mark serves every entry this batch writes.
            const QString mark = newMark();
            // A goods item twice in the batch: the later line replaces the earlier one's
            // figures as it would a stored figure, or is left out as such a figure keeps it.
            QStringList entered;
            for (const OpeningLine& l : lines) {
                if (taken.contains(l.goodsId, Qt::CaseInsensitive))
                    continue;
                // With overwrite a repeated item passes, and apply then replaces its earlier
                // line's figures, since the opening columns now hold them. Lines of 5 then 8 end
                // with an opening of 8.
                if (!replaces && entered.contains(l.goodsId, Qt::CaseInsensitive)) {
                    if (skipped)
                        *skipped << l.goodsId;
                    continue;
                }
                entered << l.goodsId;
                apply(l.goodsId, storage, l.quantity, l.price, l.sums);
                // When the pair has several entries, the one with the lowest Id is updated. An
                // update leaves Remark as it was, so the batch's remark only reaches new entries.
                const QVariant id = m_conn.scalar(
                    QStringLiteral("select min(Id) from FirstStock where GoodsId = ? and "
                                   "StorageNo = ?"),
                    {l.goodsId, storage});
                if (id.isNull())
                    m_conn.exec(QStringLiteral("insert into FirstStock (GoodsId, StorageNo, "
                                               "Quantity, Price, Sums, Remark, ChangeMark) "
                                               "values (?, ?, ?, ?, ?, ?, ?)"),
                                {l.goodsId, storage, bill::currency(l.quantity),
                                 bill::stored(l.price), bill::currency(l.sums), remark, mark});
                else
                    m_conn.exec(QStringLiteral("update FirstStock set Quantity = ?, Price = ?, "
                                               "Sums = ?, ChangeMark = ? where Id = ?"),
                                {bill::currency(l.quantity), bill::stored(l.price),
                                 bill::currency(l.sums), mark, id});
            }
        },
        QStringLiteral("存盘失败！"));
}

Outcome OpeningStock::edit(qint64 id, double quantity, double price, double sums,
                           const QString& remark) const {
    return change(id, std::nullopt, quantity, price, sums, remark);
}

Outcome OpeningStock::edit(const OpeningEntry& shown, double quantity, double price, double sums,
                           const QString& remark) const {
    return change(shown.id, shown.mark, quantity, price, sums, remark);
}

Outcome OpeningStock::change(qint64 id, const std::optional<QString>& shownMark, double quantity,
                             double price, double sums, const QString& remark) const {
    // Said before anything is read; judged again inside the write.
    if (locked())
        return lockedRefusal();
    for (double v : {quantity, price, sums})
        if (!bill::isBookValue(v))
            return Outcome::refused(bill::valueOutOfRangeText());
    return run(
        [&] {
            const OpeningEntry e = judgedEntry(id, shownMark);
            // Goods and storage come from the stored entry, not from the caller.
            apply(e.goodsId, e.storageNo, quantity, price, sums);
            m_conn.exec(QStringLiteral("update FirstStock set Quantity = ?, Price = ?, Sums = ?, "
                                       "Remark = ?, ChangeMark = ? where Id = ?"),
                        {bill::currency(quantity), bill::stored(price), bill::currency(sums),
                         remark, newMark(), id});
        },
        QStringLiteral("存盘失败！"));
}

Outcome OpeningStock::remove(qint64 id) const {
    if (locked())
        return lockedRefusal();
    return run(
        [&] {
            const OpeningEntry e = judgedEntry(id, std::nullopt);
            // The contribution leaves the stock row before the entry is deleted, so the opening
            // columns and FirstStock still name the pair while the replay runs.
            takeOut(e.goodsId, e.storageNo);
            m_conn.exec(QStringLiteral("delete from FirstStock where Id = ?"), {id});
        },
        QStringLiteral("删除出错！"));
}

db::Condition OpeningStock::filter(const QString& storageCode, const QString& storageText,
                                   const QString& goodsCode, const QString& goodsText,
                                   const QString& sortKey) {
    db::Condition c;
    if (!storageText.isEmpty() || !storageCode.isEmpty())
        c.andWith({QStringLiteral("(StorageNo = ? or StorageNo = ?)"), {storageCode, storageText}});
    if (!goodsText.isEmpty() || !goodsCode.isEmpty())
        c.andWith({QStringLiteral("(GoodsId = ? or GoodsId = ?)"), {goodsCode, goodsText}});
    if (!sortKey.isEmpty())
        c.andWith(db::Condition::startsWith(QStringLiteral("SortCode"), sortKey));
    return c;
}

}  // namespace stock
