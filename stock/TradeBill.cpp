/*
 * Carries a goods bill with a partner, a storage, a whole-bill discount and a payment or receipt,
 * shaped by a Side that picks money tables, supplier or client price memory, stock direction and
 * messages. When a stored bill is shown, showHeader records its partner and whether it was paid in
 * full; rememberPrice and wholePayChanged later compare against these. The whole-bill discount
 * stamps each goods line in an extra field, so price memory can tell the bill's rebate from the
 * line's own. The save runs checkSave (header, pay account, then on an edit returned quantities
 * and settled sums, then lines) before writeMaster, which restores return marks, reverses the old
 * account balance and rewrites the money bill and its journal.
 */
#include "stock/TradeBill.h"

#include "base/LoginContext.h"
#include "masterdata/GoodsTable.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "stock/LineAmounts.h"
#include "stock/PriceMemory.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace stock {

namespace {
// Name of an in-memory line field holding the rebate, as a fraction, that the whole-bill discount
// gave the line; rebateFromWholeBill compares Rebate against it.
const char* const kWholeRebate = "WholeRebate";
}  // namespace

// m_fundRows reads m_side, which already holds the moved Side, not the moved-from parameter.
TradeBill::TradeBill(const BillKind& kind, Side side)
    : StockBill(kind),
      m_side(std::move(side)),
      m_fundRows(m_side.payment ? paymentTables() : receiptTables()) {
    // The rebate the whole-bill discount gave a line, for as long as the bill is on screen: a
    // rebate typed over it is the line's own again, an emptied discount leaves it the bill's.
    lines().addField(data::Field(QString::fromLatin1(kWholeRebate), {}, QMetaType::Double));
}

// After applyWholeBillDiscount rewrites the lines, a positive percent stamps every line that has
// goods with percent / 100 (10 gives 0.1). A zero, negative or NaN percent (!(percent > 0) also
// catches NaN) leaves existing stamps as they were.
void TradeBill::applyDiscount(double percent) {
    tradeHeader().discount = percent;
    applyWholeBillDiscount(lines(), percent);
    if (!(percent > 0))
        return;
    const int field = lines().fieldIndex(QString::fromLatin1(kWholeRebate));
    const int goods = lines().fieldIndex(QStringLiteral("GoodsId"));
    // Stamping moves through the rows, so the current row is restored afterwards.
    const int keep = lines().currentRow();
    for (int row = 0; row < lines().recordCount(); ++row) {
        if (lines().valueAt(row, goods).toString().trimmed().isEmpty())
            continue;
        lines().moveTo(row);
        lines().edit();
        lines().setValue(field, percent / 100);
        lines().post();
    }
    lines().moveTo(keep);
}

// A row out of range, or with a null or zero Rebate, does not count. A stamped row counts when
// Rebate equals the stamp to 4 places: with a 15% discount the stamp is 0.15, so a typed 0.2 makes
// the rebate the line's own. An unstamped row is compared with the header discount / 100.
bool TradeBill::rebateFromWholeBill(int row) const {
    const data::DataSet& l = lines();
    if (row < 0 || row >= l.recordCount())
        return false;
    const QVariant rebate = l.valueAt(row, QStringLiteral("Rebate"));
    if (rebate.isNull() || rebate.toDouble() == 0)
        return false;
    const QVariant given = l.valueAt(row, QString::fromLatin1(kWholeRebate));
    if (!given.isNull())
        return sameAt(rebate.toDouble(), given.toDouble(), 4);
    // A stored bill's lines: the discount it was saved with.
    const double whole = tradeHeader().discount;
    return whole > 0 && sameAt(rebate.toDouble(), whole / 100, 4);
}

// Which price memory applies depends on the side: supplier prices or client prices.
PriceMemory TradeBill::memory() const {
    return m_side.supplierPrices ? PriceMemory::suppliers(conn()) : PriceMemory::clients(conn());
}

// Writes the line's price and rebate to the partner's price memory and the goods' last in or sale
// price. It does nothing when the line is as saved and the partner still matches,
// case-insensitively, the one shown at load.
void TradeBill::rememberPrice() {
    const QString goods = lineText("GoodsId");
    const double price = lineNumber("Price");
    if (lineAsSaved() &&
        tradeHeader().partnerCode.compare(m_shownPartner, Qt::CaseInsensitive) == 0)
        return;
    const QString& partner = tradeHeader().partnerCode;
    // A rebate the whole-bill discount gave the line is that bill's alone: the memory keeps the
    // line's own, as it held it.
    double rebate = lineNumber("Rebate");
    // When the rebate came from the whole-bill discount, the partner's previously remembered
    // rebate is kept, or 0 if there is none.
    if (rebateFromWholeBill(lines().currentRow())) {
        const auto last = memory().find(goods, partner);
        rebate = last ? last->rebate : 0.0;
    }
    memory().remember(goods, partner, price, rebate);
    if (m_side.supplierPrices)
        GoodsTable(conn()).setLastInPrice(goods, price);
    else
        GoodsTable(conn()).setLastSalePrice(goods, price);
}

// Fills the header from a stored master. The partner column is named by the side's partnerTable.
// m_shownPartner and m_shownPaidInFull keep what was shown for later comparison.
void TradeBill::showHeader(const db::Record& m) {
    TradeHeader& h = tradeHeader();
    h.date = text::storedDate(m.value(QStringLiteral("Dates")).toString());
    h.originalNo = m.value(QStringLiteral("OriginalNo")).toString();
    h.partnerCode = m.value(m_side.partnerTable).toString();
    m_shownPartner = h.partnerCode;
    h.operationerCode = m.value(QStringLiteral("Operationer")).toString();
    h.account = m.value(QStringLiteral("AccountNo")).toString();
    h.pay = m.value(QStringLiteral("PaySum")).toDouble();
    h.formType = m.value(QStringLiteral("FormType")).toString();
    h.discount = m.value(QStringLiteral("AZhe")).toDouble();
    h.decSum = m.value(QStringLiteral("DecSum")).toDouble();
    // Paid in full means a non-zero pay equal to TotalSum − DecSum at the sum decimals: a total of
    // 100 with a discount of 5 and a pay of 95 is in full.
    m_shownPaidInFull =
        h.pay != 0 &&
        sameAt(h.pay, m.value(QStringLiteral("TotalSum")).toDouble() - h.decSum, Login().SumDeci);
    // The master holds no storage: the lines carry it.
    h.storageCode =
        lines().isEmpty() ? QString() : lines().valueAt(0, QStringLiteral("StorageNo")).toString();
    h.partnerName = nameOf(m_side.partnerTable, h.partnerCode);
    h.storageName = storageName(h.storageCode);
    // The extra master fields are handed to showExtra.
    showExtra(m);
}

// Applies only to an edit of a bill that was shown paid in full. It gives the pay that would
// settle the bill now, and nullopt while the pay still matches: with 95 paid, lines now at 120 and
// a discount of 5, the result is 115.
std::optional<double> TradeBill::wholePayChanged() const {
    if (state() != bill::State::Edit || !m_shownPaidInFull)
        return std::nullopt;
    const TradeHeader& h = tradeHeader();
    const double whole = R(amountTotal() - h.decSum, Login().SumDeci);
    if (sameAt(whole, h.pay, Login().SumDeci))
        return std::nullopt;
    return whole;
}

QList<StockBill::HeaderName> TradeBill::headerNames() const {
    const TradeHeader& h = tradeHeader();
    return {{m_side.partnerTable, h.partnerCode, h.partnerName},
            {QStringLiteral("Storage"), h.storageCode, h.storageName}};
}

// The price and rebate come from the partner's last remembered ones. Without them, the price is
// the goods' in price (supplier side) or single price, and 0 when there is no goods row. A
// positive whole-bill discount then overrides the rebate and stamps the line, and computeLine
// works out the amounts from the settled fields.
void TradeBill::afterGoodsChosen() {
    const QString goods = lineText("GoodsId");
    const int priceDeci = Login().PriceDeci;
    if (const auto last = memory().find(goods, tradeHeader().partnerCode)) {
        setLine("Price", R(last->price, priceDeci));
        setLine("Rebate", last->rebate);
    } else {
        const auto g = GoodsTable(conn()).prices(goods);
        const double reference = !g ? 0.0 : m_side.supplierPrices ? g->inPrice : g->singlePrice;
        setLine("Price", R(reference, priceDeci));
        setLine("Rebate", 0.0);
    }
    setLine("TaxRate", Login().TaxRate);
    const double whole = tradeHeader().discount;
    setLine(kWholeRebate, whole > 0 ? QVariant(whole / 100) : QVariant());
    if (whole > 0)
        setLine("Rebate", whole / 100);
    setLine("CostPrice", 0.0);
    computeLine(lines());
}

QDate TradeBill::billDate() const {
    return tradeHeader().date;
}

// These are the header's numeric fields with their labels; the pay label follows the side.
QList<QPair<QString, double>> TradeBill::headerNumbers() const {
    const TradeHeader& h = tradeHeader();
    return {{QStringLiteral("整单折扣"), h.discount},
            {QStringLiteral("优惠金额"), h.decSum},
            {m_side.payment ? QStringLiteral("付款金额") : QStringLiteral("收款金额"), h.pay}};
}

// The date is checked first, then partner and storage. When both are missing, the refusal points
// at the partner.
Outcome TradeBill::checkHeaderAndLines(const TradeHeader& h) {
    if (Outcome o = checkBillDate(h.date); !o)
        return o;
    if (h.partnerCode.isEmpty() || h.storageCode.isEmpty())
        return Outcome::refused(m_side.headerMissing)
            .about(h.partnerCode.isEmpty() ? &h.partnerCode : &h.storageCode);
    if (lines().isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    return Outcome::done();
}

// The account is trimmed in place, and an amount that is zero to 4 places needs none. A named
// account must exist in AccountSet. A blank account is filled in only when exactly one account
// exists.
Outcome TradeBill::checkPayAccount(double amount, const QString& field) {
    TradeHeader& h = tradeHeader();
    h.account = h.account.trimmed();
    if (R(amount, 4) == 0)
        return Outcome::done();
    if (!h.account.isEmpty()) {
        if (conn()
                .scalar(QStringLiteral("select 1 from AccountSet where Id = ?"), {h.account})
                .isValid())
            return Outcome::done();
        return Outcome::refused(QStringLiteral("%1 %2 不存在,请重新选择!").arg(field, h.account))
            .about(&h.account);
    }
    // Money in no account would leave the cash book short of what the partner's balance counts
    // as paid.
    QStringList accounts;
    // Two rows are enough to tell none, one and several apart.
    QSqlQuery q = conn().exec(QStringLiteral("select Id from AccountSet order by Id limit 2"));
    while (q.next())
        accounts << q.value(0).toString();
    if (accounts.size() == 1) {
        h.account = accounts.first();
        return Outcome::done();
    }
    if (accounts.isEmpty())
        return Outcome::refused(
                   QStringLiteral("帐套中还没有现金银行帐户,请先在\"期初现金银行\"中增加,再选择%1!")
                       .arg(field))
            .about(&h.account);
    return Outcome::refused(QStringLiteral("请选择%1,否则不能保存!").arg(field)).about(&h.account);
}

Outcome TradeBill::checkSave() {
    const TradeHeader& h = tradeHeader();
    if (Outcome o = checkHeaderAndLines(h); !o)
        return o;
    if (Outcome o = checkPayAccount(
            h.pay, m_side.payment ? QStringLiteral("付款帐户") : QStringLiteral("收款帐户"));
        !o)
        return o;
    // An edit keeps at least what returns took back of each goods item: the lines' quantities
    // summed once per goods item, not once per returned item.
    if (state() == bill::State::Edit) {
        // Each line's quantity is summed under its case-folded goods Id, so several lines of one
        // goods item add up. Example: lines of 3 and 2 against 6 returned are refused.
        QHash<QString, double> kept;
        const int goodsField = lines().fieldIndex(QStringLiteral("GoodsId"));
        const int quantityField = lines().fieldIndex(QStringLiteral("Quantity"));
        for (int r = 0; r < lines().recordCount(); ++r)
            kept[lines().valueAt(r, goodsField).toString().toCaseFolded()] +=
                lines().valueAt(r, quantityField).toDouble();
        QSqlQuery q = conn().exec(QStringLiteral("select GoodsId, sum(coalesce(BackQty, 0)) from "
                                                 "%1 where BillNo = ? group by GoodsId")
                                      .arg(kind().detailTable),
                                  {billNo()});
        while (q.next()) {
            const QString goods = q.value(0).toString();
            const double back = q.value(1).toDouble();
            if (R(kept.value(goods.toCaseFolded()), 4) < R(back, 4))
                return Outcome::refused(
                    QStringLiteral("%1: 数量少于已退货的数量%2,不能保存!")
                        .arg(goods, text::fixed(back, std::min(Login().QuantDeci, 4))));
        }
        if (Outcome o = checkSettled(h); !o)
            return o;
    }
    // The side decides whether zero lines and zero prices are refused, which way the stock moves,
    // and whether a goods item without a stock row is refused.
    return checkLines(m_side.zeroLine, m_side.priceMustBeNonZero,
                      {{h.storageCode, "StorageNo", m_side.direction, m_side.noStockRowRefuses}});
}

// The settled sum leaves out the bill's own stored money bill, since this save rewrites it.
// Example: with 80 settled, a total of 100 less a 30 discount gives 70 and is refused.
Outcome TradeBill::checkSettled(const TradeHeader& h) const {
    // What the other money bills (receipts, payments, returns' offsets) settled on the bill as
    // stored now: an edit may not take the bill below it, or the settlement would pay more than
    // the bill asks.
    const QString own =
        storedMaster(billNo()).value(QStringLiteral("FundBillNo")).toString().trimmed();
    const double settled = settledOn(billNo(), own);
    const int deci = Login().SumDeci;
    if (R(amountTotal() - h.decSum, deci) < R(settled, deci))
        return Outcome::refused(QStringLiteral("此单已结算%1元,修改后的金额(减优惠)不能少于已结算"
                                               "的金额,不能保存!")
                                    .arg(text::fixed(settled, deci)));
    return Outcome::done();
}

// This sums ThisPay in the side's money detail table for the bill, leaving out the rows of
// exceptFund.
double TradeBill::settledOn(const QString& billNo, const QString& exceptFund) const {
    return conn()
        .scalar(QStringLiteral("select coalesce(sum(ThisPay), 0) from %1 where BillNo = ? and "
                               "FundBillNo is not ?")
                    .arg(m_fundRows.tables().detail),
                {billNo, exceptFund})
        .toDouble();
}

// Lines without a BackQty field have no marks to keep. The stored sums are grouped by upper-cased
// Id. Because take removes an entry, only the first line of each goods item receives it; the other
// lines, and goods with no stored marks, get 0. Stored A lines of 2 and 1 become 3 on the first A
// line and 0 on the second.
void TradeBill::keepReturnMarks() {
    data::DataSet& l = lines();
    if (l.fieldIndex(QStringLiteral("BackQty")) < 0)
        return;
    // Returns mark the first line of their goods item (by Id, the order the lines are written
    // in): what they took back stays with the goods, whichever line of it was removed or given
    // other goods. The check of the save makes sure the goods item is still on the bill.
    const QStringList marks = {QStringLiteral("BackQty"), QStringLiteral("BackSum"),
                               QStringLiteral("BCostSum")};
    QHash<QString, QVariantList> byGoods;
    QSqlQuery q = conn().exec(QStringLiteral("select GoodsId, sum(coalesce(BackQty, 0)), "
                                             "sum(coalesce(BackSum, 0)), "
                                             "sum(coalesce(BCostSum, 0)) from %1 where BillNo = ? "
                                             "group by upper(GoodsId)")
                                  .arg(kind().detailTable),
                              {CurrentBillNo()});
    while (q.next())
        byGoods.insert(q.value(0).toString().toUpper(),
                       {R(q.value(1).toDouble(), 4), R(q.value(2).toDouble(), 4),
                        R(q.value(3).toDouble(), 4)});
    for (int row = 0; row < l.recordCount(); ++row) {
        const QString goods = l.valueAt(row, QStringLiteral("GoodsId")).toString().toUpper();
        // The first line of the goods item takes its marks; the others none.
        const QVariantList values = byGoods.take(goods);
        l.moveTo(row);
        l.edit();
        for (int i = 0; i < marks.size(); ++i)
            l.setValue(marks[i], values.isEmpty() ? QVariant(0.0) : values[i]);
        l.post();
    }
}

// On an edit, the stored pay is first given back to the stored account. money.keep then keeps or
// assigns the money bill number.
void TradeBill::writeMaster(const QString&, bool) {
    MasterValues& master = masterValues();
    const TradeHeader& h = tradeHeader();
    if (state() == bill::State::Edit)
        keepReturnMarks();
    const AutoMoneyBill money = autoMoney();
    // A payment takes money out of the account, a receipt brings it in.
    const Op take = m_side.payment ? Op::Out : Op::In;
    const Op giveBack = m_side.payment ? Op::In : Op::Out;
    // Any non-zero pay counts, negative as well. With a zero pay, the master stores no account or
    // money bill number.
    const bool paying = h.pay != 0;
    QString fundNo;
    if (state() == bill::State::Edit) {
        const QVariantList stored = conn().row(
            QStringLiteral("select FundBillNo, AccountNo, PaySum from %1 where BillNo = ?")
                .arg(kind().masterTable),
            {CurrentBillNo()});
        if (!stored.isEmpty() && !stored[0].toString().isEmpty()) {
            fundNo = stored[0].toString();
            const QString oldAccount = stored[1].toString();
            if (!oldAccount.isEmpty())
                poster().AccountBalance(giveBack, oldAccount, stored[2].toDouble());
        }
    }
    fundNo = money.keep(fundNo, CurrentBillNo(),
                        {h.date, h.partnerCode, h.pay, h.account, h.operationerCode});

    master[m_side.partnerTable] = h.partnerCode;
    master[QStringLiteral("Dates")] = text::dateText(h.date);
    master[QStringLiteral("OriginalNo")] = h.originalNo;
    master[QStringLiteral("Operator")] = Login().UseName;
    master[QStringLiteral("Operationer")] = h.operationerCode;
    master[QStringLiteral("FormType")] = h.formType;
    master[QStringLiteral("AZhe")] = h.discount;
    master[QStringLiteral("DecSum")] = h.decSum;
    master[QStringLiteral("TotalSum")] = amountTotal();
    master[QStringLiteral("PaySum")] = paying ? h.pay : 0.0;
    master[QStringLiteral("AccountNo")] = paying ? h.account : QString();
    master[QStringLiteral("FundBillNo")] = paying ? fundNo : QString();
    saveExtra(master);

    // The new pay is taken into the account only after the old one was given back, so an edit that
    // keeps the same account and sum leaves its balance unchanged.
    if (paying && !h.account.isEmpty())
        poster().AccountBalance(take, h.account, h.pay);
    // A new bill's money bill has a number just taken: no journal rows to clear.
    if (state() == bill::State::Edit)
        poster().DeleteFundDetail(fundNo);
    if (paying && !h.account.isEmpty())
        poster().FundDetail(
            {.fundBillNo = fundNo,
             .date = h.date,
             .brief = m_side.briefBefore + h.partnerName + m_side.briefAfter + fundNo,
             .accountNo = h.account,
             // The money's source document: the voucher typed, else this bill.
             .originalNo = h.originalNo.trimmed().isEmpty() ? CurrentBillNo() : h.originalNo,
             .name = h.partnerName,
             .getSum = m_side.payment ? 0 : h.pay,
             .paySum = m_side.payment ? h.pay : 0,
             .opType = m_side.journalText});
}

// A bill that a money bill settles is refused. For goods that came in (direction > 0),
// checkRemoval decides whether the delete may go ahead.
Outcome TradeBill::deleteRefusal() {
    const AutoMoneyBill money = autoMoney();
    if (money.settles(billNo()))
        return Outcome::refused(m_side.settledMessage);
    // Deleting goods bought takes them back out: the storage must still hold them.
    return m_side.direction > 0 ? checkRemoval("StorageNo", m_side.direction) : Outcome::done();
}

}  // namespace stock
