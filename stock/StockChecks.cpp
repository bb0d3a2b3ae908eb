/*
 * Builds the refusal texts and the tests used by a stock bill's save and delete. These cover
 * shortage messages, a check that a purchase or sale bill is not dated after its earliest return,
 * a case-folded key that joins goods and storage, and a scan of the poster's lowest stock points
 * that throws a refusal at the first short one. The texts given to refuseShortage must be keyed by
 * stockKey, or they are never found.
 */
#include "stock/StockChecks.h"

#include "base/LoginContext.h"
#include "base/Refusal.h"
#include "platform/db/Connection.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"

namespace stock {

QString shortText(const QString& goodsId, double stockQuantity, double shortfall) {
    return goodsId + QStringLiteral(" 库存数量不足!\n库存为:") +
           text::shortest(R(stockQuantity, 4)) + QStringLiteral(",少了") +
           text::shortest(R(shortfall, 4));
}

QString removalShortText(const QString& goodsId, double stockQuantity, double shortfall) {
    return goodsId + QStringLiteral(" 库存数量不足,不能删除!\n库存为:") +
           text::shortest(R(stockQuantity, 4)) + QStringLiteral(",少了") +
           text::shortest(R(shortfall, 4));
}

bill::Outcome laterThanReturnRefusal(const db::Connection& conn, const QString& masterTable,
                                     const QString& billNo, const QDate& date) {
    // Prepared once per thread and reused across calls.
    static thread_local const db::Statement ofPurchase(QStringLiteral(
        "select BillNo, Dates from GoodsInT where BillInno = ? order by Dates, BillNo limit 1"));
    static thread_local const db::Statement ofSale(QStringLiteral(
        "select BillNo, Dates from GoodsOutT where BillOutNo = ? order by Dates, BillNo limit 1"));
    // Only GoodsIn and GoodsOut are tested, ignoring case. Any other master table passes.
    const bool purchase = masterTable.compare(u"GoodsIn", Qt::CaseInsensitive) == 0;
    if (!purchase && masterTable.compare(u"GoodsOut", Qt::CaseInsensitive) != 0)
        return bill::Outcome::done();
    // The earliest return is ordered by date, then number, and looked up by the trimmed,
    // upper-cased bill number.
    const QVariantList r = conn.row(purchase ? ofPurchase : ofSale, {billNo.trimmed().toUpper()});
    // Dates are compared as text. A return dated the same day as the bill passes.
    if (r.isEmpty() || r[1].toString() >= text::dateText(date))
        return bill::Outcome::done();
    return bill::Outcome::refused(
        QStringLiteral("退货单%1的日期%2早于本单日期%3,本单日期不能晚于其退货,不能保存!")
            .arg(r[0].toString(), r[1].toString(), text::dateText(date)));
}

QString stockKey(const QString& goodsId, const QString& storageNo) {
    // The 0x1F separator keeps goods "AB" with storage "C" apart from goods "A" with storage "BC".
    return goodsId.toCaseFolded() + QChar(0x1F) + storageNo.toCaseFolded();
}

void refuseShortage(const QList<TQMExportStock::Lowest>& lowest, bool removal,
                    const QHash<QString, QString>& said) {
    // When the login allows excess, no shortage refuses.
    if (Login().IfExcess)
        return;
    for (const TQMExportStock::Lowest& l : lowest) {
        const QString text = said.value(stockKey(l.goodsId, l.storageNo));
        // Short at a moment, or short at the end where the stock as it stands said so.
        if (l.quantity >= 0 && (l.end >= 0 || text.isEmpty()))
            continue;
        // A kept text wins. Otherwise the words give the date and the deficit, e.g. a quantity of
        // -2 reads as a shortfall of 2.
        throw bill::Refusal(!text.isEmpty()
                                ? text
                                : l.goodsId +
                                      (removal ? QStringLiteral(" 库存数量不足,不能删除!\n")
                                               : QStringLiteral(" 库存数量不足!\n")) +
                                      l.date + QStringLiteral(" 库存将为:") +
                                      text::shortest(l.quantity) + QStringLiteral(",少了") +
                                      text::shortest(-l.quantity),
                            true);
    }
}

}  // namespace stock
