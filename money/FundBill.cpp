/*
 * Implements the receipt and payment money bills through MoneyBill's hooks, with one FundBill
 * class set up by a FundSide that names its tables, texts and behaviour flags. The kinds index
 * typeTexts: Settle pays against bills, Advance prepays, and ApplyAdvance spends a prepayment.
 * m_lines holds the settlement lines and m_openBills the candidate bills, and both take their
 * figures from billFigures. checkSave validates the header, the lines and the prepaid timeline.
 * writeMaster and writeLines post the bill, its account journal and the discounts carried into the
 * stock bills, and reverseBill takes all of these back from the stored row.
 */
#include "money/FundBill.h"

#include "base/BillValues.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/Round.h"

#include <QSqlQuery>
#include <algorithm>

namespace money {

using bill::nonNull;

// The receipt side dates its bills by due date, and allocateRest sets a line to the remaining
// amount instead of adding that amount to what the line already takes.
const FundSide& receiptSide() {
    static const FundSide side{
        .moduleCode = QStringLiteral("FrmFundGet"),
        .masterTable = stock::receiptTables().master,
        .detailTable = stock::receiptTables().detail,
        .partnerTable = stock::receiptTables().partnerColumn,
        .stockMaster = QStringLiteral("GoodsOut"),
        .stockDetail = QStringLiteral("DetailGsO"),
        .orderTable = QStringLiteral("GoodsOutOrder"),
        .openingDebt = QStringLiteral("期初欠收"),
        .typeTexts = {QStringLiteral("应收款"), QStringLiteral("预收款"),
                      QStringLiteral("预收转应收")},
        .returnTypes = {QStringLiteral("退货"), QStringLiteral("退货冲应收")},
        .receipt = true,
        .dueDates = true,
        .addRest = false,
        .journalText = QStringLiteral("销售收款"),
        .briefBefore = QStringLiteral("从【"),
        .briefAfter = QStringLiteral("】收款 单号:"),
        .missingText = QStringLiteral("请输入客户编码和收款金额,不能保存!"),
        .noLinesText = QStringLiteral("请点击'选择应收销售单据'对单付款,否则不能保存!"),
        .unequalText = QStringLiteral("收款总金额和对单收款明细金额累计不相等,请重新分配!"),
        .noPartnerText = QStringLiteral("请先选择客户!"),
        .stockOwnedText = QStringLiteral("此单为销售单直接收款,不能修改!"),
        .orderOwnedText = QStringLiteral("此单为订货单直接预收款,不能修改!")};
    return side;
}

// The payment side uses the purchase date, adds the remaining amount to a line's current ThisPay
// in allocateRest, and posts accounts Out with the journal amount on the pay side.
const FundSide& paymentSide() {
    static const FundSide side{
        .moduleCode = QStringLiteral("FrmFundPay"),
        .masterTable = stock::paymentTables().master,
        .detailTable = stock::paymentTables().detail,
        .partnerTable = stock::paymentTables().partnerColumn,
        .stockMaster = QStringLiteral("GoodsIn"),
        .stockDetail = QStringLiteral("DetailGsIn"),
        .orderTable = QStringLiteral("GoodsInOrder"),
        .openingDebt = QStringLiteral("期初欠付"),
        .typeTexts = {QStringLiteral("应付款"), QStringLiteral("预付款"),
                      QStringLiteral("预付转应付")},
        .returnTypes = {QStringLiteral("退货"), QStringLiteral("退货冲应付")},
        .receipt = false,
        .dueDates = false,
        .addRest = true,
        .journalText = QStringLiteral("进货付款"),
        .briefBefore = QStringLiteral("付款给【"),
        .briefAfter = QStringLiteral("】单号:"),
        .missingText = QStringLiteral("请输入供应商和付款金额,否则不能保存!"),
        .noLinesText = QStringLiteral("请点击'选择应付进货单'对单付款,否则不能保存!"),
        .unequalText = QStringLiteral("总金额和对单付款明细金额累计不相等,请重新分配!"),
        .noPartnerText = QStringLiteral("请先选择供应商!"),
        .stockOwnedText = QStringLiteral("此单为进货单直接付款,不能修改!"),
        .orderOwnedText = QStringLiteral("此单为订货单直接预付款,不能修改!")};
    return side;
}

namespace {
data::Field money(const char* name) {
    return data::Field(QString::fromLatin1(name), {}, QMetaType::Double);
}
data::Field text(const char* name) {
    return data::Field(QString::fromLatin1(name));
}
data::Field flag(const char* name) {
    return data::Field(QString::fromLatin1(name), {}, QMetaType::Bool);
}
// Compares two amounts at four decimals, so 100.00004 matches 100 while 100.0001 does not.
bool sameAmount(double a, double b) {
    return R(a, 4) == R(b, 4);
}
}  // namespace

FundBill::FundBill(const FundSide& side)
    : MoneyBill(side.moduleCode, side.masterTable),
      m_side(side),
      m_rows(side.receipt ? stock::receiptTables() : stock::paymentTables()) {
    // ThisPay and ThisDecSum are the amounts edited on each line; the other figures come from
    // billFigures, and Settle is set false on every line this class adds.
    m_lines.setFields({text("BillNo"), text("Dates"), money("TotalSum"), money("BackSum"),
                       money("BePay"), money("DecSum"), money("NotPay"), money("ThisDecSum"),
                       money("ThisPay"), text("FundBillNo"), flag("Settle")});
    m_lines.open();
    m_openBills.setFields({flag("IsSettle"), text("BillNo"), text("Dates"), money("TotalSum"),
                           money("BackSum"), money("BePay"), money("NotPay"), money("DecSum")});
    m_openBills.open();
    clearHeader();
}

// Sums five of the line columns; DecSum and ThisDecSum are not totalled.
SettlementTotals FundBill::totals() const {
    SettlementTotals t;
    for (int r = 0; r < m_lines.recordCount(); ++r) {
        t.total += m_lines.valueAt(r, QStringLiteral("TotalSum")).toDouble();
        t.back += m_lines.valueAt(r, QStringLiteral("BackSum")).toDouble();
        t.bePay += m_lines.valueAt(r, QStringLiteral("BePay")).toDouble();
        t.notPay += m_lines.valueAt(r, QStringLiteral("NotPay")).toDouble();
        t.thisPay += m_lines.valueAt(r, QStringLiteral("ThisPay")).toDouble();
    }
    return t;
}

void FundBill::clearHeader() {
    header = FundHeader();
    header.date = Login().SysDate;
}

void FundBill::clearBill() {
    m_lines.clearRows();
    clearHeader();
}

// A PayType that matches one of the side's return types marks a bill made by a return bill; such
// bills are hidden from showBill and from navigation.
bool FundBill::madeByReturn(const db::Record& master) const {
    return m_side.returnTypes.contains(master.value(QStringLiteral("PayType")).toString());
}

QString FundBill::partnerName(const QString& code) const {
    return nameOf(conn(), m_side.partnerTable, code);
}

double FundBill::prepaidBalance(const QString& code) const {
    return conn()
        .scalar(QStringLiteral("select Balance from %1 where Id = ?").arg(m_side.partnerTable),
                {code})
        .toDouble();
}

Outcome FundBill::showBill(const QString& number) {
    const db::Record m = storedMaster(number);
    if (m.isEmpty() || madeByReturn(m))
        return Outcome::refused(noBillText());
    setState(bill::State::Browse);
    setShown(m);
    FundHeader h;
    h.date = text::parseDate(m.value(QStringLiteral("Dates")).toString());
    h.partnerCode = m.value(m_side.partnerTable).toString();
    h.partnerName = partnerName(h.partnerCode);
    const int kind = m_side.typeTexts.indexOf(m.value(QStringLiteral("PayType")).toString());
    // A PayType matching none of typeTexts is shown as ApplyAdvance, which also leaves the account
    // empty.
    h.kind = kind < 0 ? ApplyAdvance : kind;
    h.amount = m.value(QStringLiteral("PaySum")).toDouble();
    h.originalNo = m.value(QStringLiteral("OriginalNo")).toString();
    h.remarks = m.value(QStringLiteral("Remarks")).toString();
    // An applied advance moves no money through an account, so its AccountNo is not read back.
    if (h.kind != ApplyAdvance)
        h.account = m.value(QStringLiteral("AccountNo")).toString();
    h.clerkCode = m.value(QStringLiteral("Clerk")).toString();
    h.clerkName = nameOf(conn(), QStringLiteral("Operationer"), h.clerkCode);
    header = h;
    loadLines(billNo());
    return Outcome::done();
}

// What each bill of the partner and its opening debt come to apart from the money bill `own`,
// counted as the open-bills report counts them: BillNo, BillDate, Dates (due date of a sales
// bill, date of a purchase bill, the opening debt's date), TotalSum, BackSum (what returns
// offset), BePay (what the other money bills settled), DecSum (the bill's discount without own's;
// the opening debt's: the other money bills' discounts on it), NotPay and Opening (1 on the
// opening debt). The chooser, the saved bill's lines and the save's check all read it, so each
// shows the same figure. `bills`, where given, narrows the stock bills (an a.BillNo condition).
db::Condition FundBill::billFigures(const QString& partner, const QString& own,
                                    const db::Condition& bills) const {
    // A sales bill falls due limitDay days after its date, e.g. '+30 days' when limitDay is 30, or
    // '+0 days' when it is null.
    const QString due = m_side.dueDates ? QStringLiteral(
                                              "date(a.Dates, '+' || coalesce(a.limitDay, 0) || "
                                              "' days')")
                                        : QStringLiteral("a.Dates");
    // Settled: every other money bill's line on the bill; BackSum: those a return's offset made.
    // The opening debt's lines are told apart by their partner.
    const QString settled = QStringLiteral(
                                "(select coalesce(sum(l.%2), 0) from %1 l where l.BillNo = "
                                "a.BillNo and l.FundBillNo <> ?)")
                                .arg(m_side.detailTable, QStringLiteral("ThisPay"));
    // Counts only the lines of money bills whose PayType is the second return type, leaving out
    // the lines of `own`.
    const QString offsets = QStringLiteral(
                                "(select coalesce(sum(l.ThisPay), 0) from %1 l join %2 m on "
                                "m.FundBillNo = l.FundBillNo where l.BillNo = a.BillNo and "
                                "l.FundBillNo <> ? and m.PayType = ?)")
                                .arg(m_side.detailTable, m_side.masterTable);
    // This template is filled twice below, once with ThisPay and once with ThisDecSum; its two
    // placeholders take the opening debt's BillNo and then `own`.
    const QString opening = QStringLiteral(
                                "(select coalesce(sum(l.%4), 0) from %1 l join %2 m on "
                                "m.FundBillNo = l.FundBillNo where l.BillNo = ? and m.%3 = p.Id "
                                "and l.FundBillNo <> ?)")
                                .arg(m_side.detailTable, m_side.masterTable, m_side.partnerTable);
    // For a stock bill, NotPay = TotalSum − DecSum − Settled and BePay = Settled − BackSum.
    // Example: TotalSum 1000, DecSum 50, and other lines of 300 of which 100 are return offsets
    // give BackSum 100, BePay 200 and NotPay 650. The opening row uses FirstOwe as its TotalSum
    // and is not narrowed by `bills`.
    const QString sql =
        QStringLiteral(
            "select BillNo, BillDate, Dates, TotalSum, BackSum, Settled - BackSum as BePay, "
            "DecSum, TotalSum - DecSum - Settled as NotPay, Opening from ("
            "select a.BillNo as BillNo, a.Dates as BillDate, %1 as Dates, "
            "coalesce(sum(b.Sums), 0) as TotalSum, %2 as BackSum, %3 as Settled, "
            "coalesce(a.DecSum, 0) - (select coalesce(sum(o.ThisDecSum), 0) from %4 o where "
            "o.BillNo = a.BillNo and o.FundBillNo = ?) as DecSum, 0 as Opening "
            "from %5 a join %6 b on b.BillNo = a.BillNo where a.%7 = ?%8 group by a.BillNo "
            "union all select ?, '', coalesce(?, nullif(p.FirstDate, ''), ?), "
            "coalesce(p.FirstOwe, 0), 0, %9, %10, 1 from %7 p where p.Id = ?)")
            .arg(due, offsets, settled, m_side.detailTable, m_side.stockMaster, m_side.stockDetail,
                 m_side.partnerTable,
                 bills.isEmpty() ? QString() : QStringLiteral(" and ") + bills.sql(),
                 opening.arg(QStringLiteral("ThisPay")))
            .arg(opening.arg(QStringLiteral("ThisDecSum")));
    // The opening debt is owed from the books' start, whenever the partner was entered.
    const QVariant start = Login().StartDate.isValid() ? QVariant(text::dateText(Login().StartDate))
                                                       : QVariant(QMetaType(QMetaType::QString));
    // The values follow the placeholders in text order: own and the return type for offsets, own
    // for settled, own for the discount, the partner, the narrowing values, then the opening row's
    // BillNo, start date and system date, the two opening subqueries' BillNo and own, and the
    // partner. A null start lets coalesce fall through to FirstDate.
    QVariantList values = {own, m_side.returnTypes.value(1), own, own, partner};
    values << bills.values();
    values << m_side.openingDebt << start << text::dateText(Login().SysDate) << m_side.openingDebt
           << own << m_side.openingDebt << own << partner;
    return db::Condition(sql, values);
}

void FundBill::loadLines(const QString& number) {
    // The rows are rebuilt between disableControls and enableControls, and the set ends on its
    // first line.
    m_lines.disableControls();
    m_lines.clearRows();
    const db::Condition lines = savedLines(number);
    QSqlQuery q = conn().exec(lines.sql(), lines.values());
    while (q.next()) {
        m_lines.append();
        for (const char* f : {"BillNo", "Dates", "TotalSum", "BackSum", "BePay", "DecSum", "NotPay",
                              "ThisPay", "ThisDecSum"})
            m_lines.setValue(QString::fromLatin1(f), q.value(QString::fromLatin1(f)));
        // Each loaded line carries this bill's number and Settle false; its DecSum already
        // excludes this bill's own discount.
        m_lines.setValue(QStringLiteral("FundBillNo"), number);
        m_lines.setValue(QStringLiteral("Settle"), false);
        m_lines.post();
    }
    m_lines.first();
    m_lines.enableControls();
}

// The saved lines of a money bill with the figures of the bills they settle, in their order.
db::Condition FundBill::savedLines(const QString& number) const {
    // The partner is read from the stored row, not from the header, so the figures match what was
    // saved.
    const QString partner = conn()
                                .scalar(QStringLiteral("select %1 from %2 where FundBillNo = ?")
                                            .arg(m_side.partnerTable, m_side.masterTable),
                                        {number})
                                .toString();
    // Only the stock bills that this money bill has lines on are figured, together with the
    // opening debt's row.
    const db::Condition figures = billFigures(
        partner, number,
        db::Condition(QStringLiteral("a.BillNo in (select BillNo from %1 where FundBillNo = ?)")
                          .arg(m_side.detailTable),
                      {number}));
    // The left join keeps a line whose stock bill no longer exists: it shows zero figures and a
    // null date next to its own ThisPay and ThisDecSum. Lines come in d.Id order, the order they
    // were inserted.
    return db::Condition(
        QStringLiteral("select d.BillNo as BillNo, f.Dates as Dates, "
                       "coalesce(f.TotalSum, 0) as TotalSum, coalesce(f.BackSum, 0) as BackSum, "
                       "coalesce(f.BePay, 0) as BePay, coalesce(f.DecSum, 0) as DecSum, "
                       "coalesce(f.NotPay, 0) as NotPay, d.ThisPay as ThisPay, "
                       "d.ThisDecSum as ThisDecSum, d.Id as Id from %1 d left join (%2) f on "
                       "f.BillNo = d.BillNo where d.FundBillNo = ? order by d.Id")
            .arg(m_side.detailTable, figures.sql()),
        QVariantList(figures.values()) << number);
}

// What a bill (or the opening debt) still owes apart from the bill on screen: its figures'
// NotPay. The bill on screen's own settlement discount, carried into the stock bill's discount,
// is not counted.
double FundBill::stillOwed(const QString& bill) const {
    // For a bill not yet saved, `own` is empty, so every other money bill's lines count toward
    // what is settled.
    const QString own = savedBillShown() ? billNo() : QString();
    const db::Condition figures =
        billFigures(header.partnerCode, bill::nonNull(own),
                    db::Condition(QStringLiteral("a.BillNo = ?"), {bill}));
    // The outer filter picks the row of the requested stock bill, or the opening debt's row when
    // `bill` is the opening-debt text.
    return conn()
        .scalar(QStringLiteral("select NotPay from (%1) where BillNo = ?").arg(figures.sql()),
                QVariantList(figures.values()) << bill)
        .toDouble();
}

// The report class is the master table followed by 2 for advances and 1 for the other kinds.
QString FundBill::reportClass() const {
    return m_side.masterTable +
           (header.kind == Advance ? QStringLiteral("2") : QStringLiteral("1"));
}

// The column captions switch between sales and purchase wording by side; the figures are those of
// savedLines, in line order.
PrintQuery FundBill::linesPrint() const {
    const bool receipt = m_side.receipt;
    const db::Condition lines = savedLines(billNo());
    return {
        QStringLiteral("select BillNo as %1, Dates as %2, TotalSum as 总金额, "
                       "BackSum as 退货金额, BePay as %3, NotPay as %4, "
                       "DecSum as 优惠金额, ThisPay as %5 from (%6) order by Id")
            .arg(receipt ? QStringLiteral("销售单号") : QStringLiteral("进货单号"),
                 receipt ? QStringLiteral("期限日期") : QStringLiteral("进货日期"),
                 receipt ? QStringLiteral("已收金额") : QStringLiteral("已付金额"),
                 receipt ? QStringLiteral("未收金额") : QStringLiteral("未付金额"),
                 receipt ? QStringLiteral("本次收款") : QStringLiteral("本次付款"), lines.sql()),
        lines.values()};
}

// The kind comes from `m`, while the link lookups use billNo(): a Settle bill referenced from a
// stock bill, or an Advance referenced from an order, cannot be edited here.
Outcome FundBill::editRefusal(const db::Record& m) {
    const int kind = m_side.typeTexts.indexOf(m.value(QStringLiteral("PayType")).toString());
    auto linked = [&](const QString& table) {
        return conn()
            .scalar(QStringLiteral("select 1 from %1 where FundBillNo = ?").arg(table), {billNo()})
            .isValid();
    };
    if (kind == Settle && linked(m_side.stockMaster))
        return Outcome::refused(m_side.stockOwnedText);
    if (kind == Advance && linked(m_side.orderTable))
        return Outcome::refused(m_side.orderOwnedText);
    return Outcome::done();
}

void FundBill::setPartner(const QString& code) {
    // A different partner drops the chosen lines, because they settle the old partner's bills; an
    // Advance keeps them. Codes that differ only in case count as the same partner.
    if (code.compare(header.partnerCode, Qt::CaseInsensitive) != 0 && header.kind != Advance)
        m_lines.clearRows();
    header.partnerCode = code;
    header.partnerName = partnerName(code);
}

void FundBill::setKind(int kind) {
    header.kind = kind;
    // An advance settles no bills, so its lines go; an applied advance moves no money through an
    // account, so the account goes.
    if (kind == Advance)
        m_lines.clearRows();
    if (kind == ApplyAdvance)
        header.account.clear();
}

Outcome FundBill::chooseBills() {
    // In Browse state a saved bill is only shown, so choosing is declined rather than refused.
    if (state() == bill::State::Browse)
        return Outcome::declined();
    if (header.partnerCode.isEmpty())
        return Outcome::refused(m_side.noPartnerText);
    const int deci = Login().SumDeci;
    m_openBills.disableControls();
    m_openBills.clearRows();
    // The rows are made by one statement: a client may have thousands of open bills. The
    // opening debt comes first.
    const db::Condition figures =
        billFigures(header.partnerCode, bill::nonNull(savedBillShown() ? billNo() : QString()), {});
    // The empty condition passed to billFigures figures every bill of the partner. Rows whose
    // NotPay rounds to zero at SumDeci decimals are left out, and each row starts with IsSettle
    // false.
    QSqlQuery q = conn().exec(
        QStringLiteral("select 0 as IsSettle, BillNo, Dates, TotalSum, BackSum, BePay, NotPay, "
                       "DecSum from (%1) where R(NotPay, ?) <> 0 "
                       "order by Opening desc, BillDate, BillNo")
            .arg(figures.sql()),
        QVariantList(figures.values()) << deci);
    m_openBills.loadFromQuery(q);
    m_openBills.first();
    m_openBills.enableControls();
    return Outcome::done();
}

void FundBill::takeChosenBills() {
    // A pending change to a tick is posted first, so the last checkbox counts.
    if (m_openBills.isEditing())
        m_openBills.post();
    m_lines.disableControls();
    for (int r = 0; r < m_openBills.recordCount(); ++r) {
        if (!m_openBills.valueAt(r, QStringLiteral("IsSettle")).toBool())
            continue;
        const QString bill = m_openBills.valueAt(r, QStringLiteral("BillNo")).toString();
        // A bill already among the lines is skipped, so taking bills twice adds no duplicates and
        // existing lines keep their amounts.
        if (m_lines.findRow(QStringLiteral("BillNo"), {bill}) >= 0)
            continue;
        m_lines.append();
        for (const char* f :
             {"BillNo", "Dates", "TotalSum", "BackSum", "BePay", "NotPay", "DecSum"})
            m_lines.setValue(QString::fromLatin1(f),
                             m_openBills.valueAt(r, QString::fromLatin1(f)));
        // New lines start taking nothing; payAll, allocateRest or the user fills in ThisPay.
        m_lines.setValue(QStringLiteral("ThisDecSum"), 0.0);
        m_lines.setValue(QStringLiteral("ThisPay"), 0.0);
        m_lines.setValue(QStringLiteral("Settle"), false);
        m_lines.post();
    }
    m_lines.first();
    m_lines.enableControls();
}

void FundBill::payAll() {
    if (m_lines.isEditing())
        m_lines.post();
    // An amount typed stays: it goes to the lines in their order, each at most what it may
    // take; with none, the amount becomes all that is open.
    const bool typed = R(header.amount, 4) > 0;
    double rest = header.amount;
    m_lines.disableControls();
    double open = 0;
    for (int r = 0; r < m_lines.recordCount(); ++r) {
        m_lines.moveTo(r);
        const double notPay = m_lines.number(QStringLiteral("NotPay"));
        open += notPay;
        double pay = notPay;
        if (typed) {
            // With a typed amount, a line can take at most its NotPay less its own discount, and
            // never less than zero.
            const double most = notPay - m_lines.number(QStringLiteral("ThisDecSum"));
            pay = R(std::max(0.0, std::min(rest, most)), 4);
            rest -= pay;
        }
        m_lines.setValue(QStringLiteral("ThisPay"), pay);
        m_lines.post();
    }
    m_lines.enableControls();
    if (!typed)
        header.amount = open;
}

void FundBill::allocateRest(int row) {
    // Nothing happens when there is no amount or the row is out of range.
    if (header.amount == 0 || !m_lines.moveTo(row))
        return;
    if (m_lines.isEditing())
        m_lines.post();
    // Example on the payment side: amount 1000, lines taking 700 in all, and this line taking 100
    // with NotPay 500. The rest is 300, so this line gets 400; on the receipt side base is 0, so
    // it gets 300. When the rest exceeds NotPay, the line takes NotPay whatever it held before.
    const double rest = header.amount - totals().thisPay;
    const double notPay = m_lines.number(QStringLiteral("NotPay"));
    const double current = m_lines.number(QStringLiteral("ThisPay"));
    const double base = m_side.addRest ? current : 0;
    m_lines.setValue(QStringLiteral("ThisPay"), rest > notPay ? notPay : base + rest);
    m_lines.post();
}

// Caps ThisPay at NotPay less ThisDecSum; for example, NotPay 500 with a discount of 20 caps it at
// 480. Negative amounts are left for checkSave.
void FundBill::confirmThisPay(int row) {
    if (!m_lines.moveTo(row))
        return;
    const double most =
        m_lines.number(QStringLiteral("NotPay")) - m_lines.number(QStringLiteral("ThisDecSum"));
    if (m_lines.number(QStringLiteral("ThisPay")) > most)
        m_lines.setValue(QStringLiteral("ThisPay"), most);
    if (m_lines.isEditing())
        m_lines.post();
}

Outcome FundBill::checkSave() {
    // A line still being edited is posted so that its values are checked too.
    if (m_lines.isEditing())
        m_lines.post();
    const FundHeader& h = header;
    if (Outcome o = checkBillDate(h.date); !o)
        return o;
    if (Outcome o = checkValue(h.amount, QStringLiteral("金额")); !o)
        return o;
    // Both amounts on every line pass checkValue, labelled with the 1-based row number and the
    // bill.
    for (int r = 0; r < m_lines.recordCount(); ++r)
        for (const char* f : {"ThisPay", "ThisDecSum"})
            if (Outcome o =
                    checkValue(m_lines.valueAt(r, QString::fromLatin1(f)).toDouble(),
                               QStringLiteral("第%1行 %2")
                                   .arg(r + 1)
                                   .arg(m_lines.valueAt(r, QStringLiteral("BillNo")).toString()));
                !o)
                return o;
    // The partner must exist in its table, not merely be filled in; a missing partner is pointed
    // at before a zero amount.
    const bool knownPartner =
        !h.partnerCode.isEmpty() &&
        conn()
            .scalar(QStringLiteral("select 1 from %1 where Id = ?").arg(m_side.partnerTable),
                    {h.partnerCode})
            .isValid();
    if (!knownPartner || R(h.amount, 4) == 0)
        return Outcome::refused(m_side.missingText)
            .about(knownPartner ? static_cast<const void*>(&h.amount) : &h.partnerCode);
    if (h.amount < 0)
        return Outcome::refused(QStringLiteral("金额不能为负数,不能保存!")).about(&h.amount);
    // Every kind except an advance needs lines, and their ThisPay must add up to the amount at
    // four decimals.
    if (h.kind != Advance) {
        if (m_lines.isEmpty())
            return Outcome::refused(m_side.noLinesText);
        if (!sameAmount(h.amount, totals().thisPay))
            return Outcome::refused(m_side.unequalText);
    }
    // No line settles more than its bill still owes, nor takes a negative amount.
    const int deci = Login().SumDeci;
    for (int r = 0; r < m_lines.recordCount(); ++r) {
        // The opening debt has no stock bill, so the deletion check below skips its line.
        const QString bill = m_lines.valueAt(r, QStringLiteral("BillNo")).toString();
        const double pay = m_lines.valueAt(r, QStringLiteral("ThisPay")).toDouble();
        const double dec = m_lines.valueAt(r, QStringLiteral("ThisDecSum")).toDouble();
        if (pay < 0 || dec < 0)
            return Outcome::refused(
                QStringLiteral("第%1行 %2: 金额不能为负数,不能保存!").arg(r + 1).arg(bill));
        // Judged inside the save: the bill settled may have been deleted since it was taken.
        if (bill != m_side.openingDebt &&
            !conn()
                 .scalar(
                     QStringLiteral("select 1 from %1 where BillNo = ?").arg(m_side.stockMaster),
                     {bill})
                 .isValid())
            return Outcome::refused(QStringLiteral("第%1行 %2: %3已被删除,不能保存!")
                                        .arg(r + 1)
                                        .arg(bill, m_side.receipt ? QStringLiteral("销售单")
                                                                  : QStringLiteral("进货单")));
        // A line passes when pay plus discount is no more than what is still owed at SumDeci
        // places, or when that total rounds to zero; for example, owed 100.004 with SumDeci 2 lets
        // 100.00 through.
        const double owed = stillOwed(bill);
        if (R(pay + dec, deci) > R(owed, deci) && R(pay + dec, deci) > 0)
            return Outcome::refused(QStringLiteral("第%1行 %2: 本次金额超过未结金额%3,不能保存!")
                                        .arg(r + 1)
                                        .arg(bill, QString::number(R(owed, deci), 'f', deci)));
    }
    // The prepaid check runs for advances and applications, and for every edit, because an edited
    // bill may have been an advance before.
    if (h.kind != Settle || state() == bill::State::Edit) {
        const db::Record stored =
            state() == bill::State::Edit ? storedMaster(billNo()) : db::Record();
        // A new bill goes in with an empty number, which sorts last on its day in prepaidUse.
        const std::optional<PrepaidEntry> entered =
            h.kind == Settle ? std::nullopt
                             : std::optional<PrepaidEntry>(PrepaidEntry{
                                   .number = state() == bill::State::Edit ? billNo() : QString(),
                                   .date = h.date,
                                   .kind = h.kind,
                                   .amount = R(h.amount, 4)});
        if (Outcome o = checkPrepaid(stored, entered, QStringLiteral("不能保存!")); !o)
            return o;
    }
    // Applied advances carry no account, so only the other kinds check theirs.
    if (h.kind != ApplyAdvance)
        return checkAccount(h.account);
    return Outcome::done();
}

FundBill::PrepaidUse FundBill::prepaidUse(const QString& partner, const QString& left,
                                          const std::optional<PrepaidEntry>& entered) const {
    // Builds the partner's prepaid timeline. `left`, the bill being replaced or deleted, stays in
    // `all` because the stored Balance still includes it, but it is taken out of the entries.
    // Example: a Balance of 300 with stored advances of 500 and applications of 200 gives a
    // starting figure of 0.
    const QString advance = m_side.typeTexts.value(Advance);
    const QString applied = m_side.typeTexts.value(ApplyAdvance);
    QList<PrepaidEntry> entries;
    double all = 0;
    QSqlQuery q = conn().exec(QStringLiteral("select FundBillNo, Dates, PayType, PaySum from %1 "
                                             "where %2 = ? and PayType in (?, ?)")
                                  .arg(m_side.masterTable, m_side.partnerTable),
                              {partner, advance, applied});
    while (q.next()) {
        const int kind = q.value(2).toString() == advance ? Advance : ApplyAdvance;
        const double amount = q.value(3).toDouble();
        all += kind == Advance ? amount : -amount;
        if (q.value(0).toString() != left)
            entries << PrepaidEntry{q.value(0).toString(), text::parseDate(q.value(1).toString()),
                                    kind, amount, false};
    }
    // What the balance held before any of them (carried over, or set by hand).
    double running = R(prepaidBalance(partner) - all, 4);
    if (entered) {
        entries << *entered;
        entries.last().entered = true;
    }
    // A day's advances come before its applications; a new bill comes last of its day.
    std::sort(entries.begin(), entries.end(), [](const PrepaidEntry& a, const PrepaidEntry& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.kind != b.kind)
            return a.kind == Advance;
        if (a.number.isEmpty() != b.number.isEmpty())
            return b.number.isEmpty();
        return a.number < b.number;
    });
    PrepaidUse use;
    // Without the bill entered, the least the balance comes to from its place on: what it may
    // take.
    double without = running;
    // Example: starting at 0, an advance of 500 on day 1, the entered application on day 2 and an
    // application of 400 on day 3. `without` goes to 500, `lowest` becomes 500 at the entered bill
    // and then 100 after day 3, so 100 is available.
    std::optional<double> lowest;
    for (const PrepaidEntry& e : std::as_const(entries)) {
        const double change = e.kind == Advance ? e.amount : -e.amount;
        running = R(running + change, 4);
        if (e.entered) {
            lowest = without;
        } else {
            without = R(without + change, 4);
            if (lowest)
                lowest = std::min(*lowest, without);
        }
        // Each application that takes the running balance below zero is listed, the entered one
        // included; an entered bill without a number is listed under the new-bill text.
        if (e.kind == ApplyAdvance && running < 0)
            use.unfunded << (e.number.isEmpty() ? bill::newBillText() : e.number);
    }
    // With no entered bill, the available figure is the balance after all entries.
    use.available = lowest.value_or(without);
    return use;
}

Outcome FundBill::checkPrepaid(const db::Record& stored, const std::optional<PrepaidEntry>& entered,
                               const QString& refusedText) const {
    // `left` is the stored bill being replaced or deleted; it is taken out of every timeline
    // below.
    const QString left =
        stored.isEmpty() ? QString() : stored.value(QStringLiteral("FundBillNo")).toString();
    // When an edit moves the bill to another partner, both the stored partner and the header's
    // partner are checked, each once regardless of case.
    QStringList partners;
    if (!stored.isEmpty())
        partners << stored.value(m_side.partnerTable).toString();
    if (entered && !partners.contains(header.partnerCode, Qt::CaseInsensitive))
        partners << header.partnerCode;
    const int deci = Login().SumDeci;
    for (const QString& partner : std::as_const(partners)) {
        const bool here = entered && partner.compare(header.partnerCode, Qt::CaseInsensitive) == 0;
        const PrepaidUse after = prepaidUse(partner, left, here ? entered : std::nullopt);
        // Refused when the entered application is larger than what its place in the timeline
        // leaves, with a negative figure counted as zero.
        if (here && entered->kind == ApplyAdvance &&
            R(entered->amount, 4) > R(std::max(after.available, 0.0), 4))
            return Outcome::refused(
                QStringLiteral("%1余额为%2,%3金额%4超过余额,不能保存!")
                    .arg(m_side.typeTexts.value(Advance),
                         QString::number(std::max(after.available, 0.0), 'f', deci),
                         m_side.typeTexts.value(ApplyAdvance),
                         QString::number(entered->amount, 'f', deci)));
        // Applications already short before the change are not this change's.
        const QStringList before = prepaidUse(partner, QString(), std::nullopt).unfunded;
        QStringList taken;
        for (const QString& number : after.unfunded)
            if (!before.contains(number))
                taken << number;
        if (!taken.isEmpty())
            return Outcome::refused(QStringLiteral("此%1已被%2 %3 使用,")
                                        .arg(m_side.typeTexts.value(Advance),
                                             m_side.typeTexts.value(ApplyAdvance),
                                             taken.join(QStringLiteral("、"))) +
                                    refusedText);
    }
    return Outcome::done();
}

Outcome FundBill::deleteRefusal() {
    const db::Record stored = storedMaster(billNo());
    // Only a stored advance can leave later applications short, so this check passes for bills of
    // every other kind.
    if (stored.isEmpty() ||
        m_side.typeTexts.indexOf(stored.value(QStringLiteral("PayType")).toString()) != Advance)
        return Outcome::done();
    return checkPrepaid(stored, std::nullopt, QStringLiteral("不能删除!"));
}

void FundBill::writeMaster(const QString& number, bool) {
    const FundHeader& h = header;
    const double amount = R(h.amount, 4);
    // An advance raises the partner's prepaid Balance and an application lowers it, by the rounded
    // amount; Settle leaves the Balance unchanged.
    if (h.kind == Advance)
        changePartnerBalance(h.partnerCode, amount);
    else if (h.kind == ApplyAdvance)
        changePartnerBalance(h.partnerCode, -amount);
    // An application moves no money, so it stores no account and writes no journal row.
    const QString account = h.kind == ApplyAdvance ? QString() : h.account;
    m_rows.insertMaster(conn(), {.number = number,
                                 .date = h.date,
                                 .partner = h.partnerCode,
                                 .payType = m_side.typeTexts.value(h.kind),
                                 .amount = amount,
                                 .account = account,
                                 .clerk = h.clerkCode,
                                 .operatorName = Login().UseName,
                                 .originalNo = nonNull(h.originalNo),
                                 .remarks = h.remarks,
                                 .stamp = saveStamp()});
    stampWritten();
    // Any journal rows already under this number are removed before the new one is written, so a
    // repeated save does not leave the earlier rows behind.
    poster().DeleteFundDetail(number);
    if (!account.isEmpty()) {
        const QString name = partnerName(h.partnerCode);
        // Receipts post the account In with the amount on the journal's get side; payments post it
        // Out with the amount on the pay side.
        poster().AccountBalance(m_side.receipt ? Op::In : Op::Out, account, amount);
        poster().FundDetail({.fundBillNo = number,
                             .date = h.date,
                             .brief = m_side.briefBefore + name + m_side.briefAfter + number,
                             .accountNo = account,
                             .originalNo = h.originalNo,
                             .name = name,
                             .getSum = m_side.receipt ? amount : 0,
                             .paySum = m_side.receipt ? 0 : amount,
                             .opType = m_side.journalText});
    }
}

void FundBill::writeLines(const QString& number) {
    // Advances have no lines, so nothing is settled and no discounts move.
    if (header.kind == Advance)
        return;
    for (int r = 0; r < m_lines.recordCount(); ++r)
        m_rows.insertLine(
            conn(), {.number = number,
                     .billNo = m_lines.valueAt(r, QStringLiteral("BillNo")).toString(),
                     .thisPay = m_lines.valueAt(r, QStringLiteral("ThisPay")).toDouble(),
                     .thisDecSum = m_lines.valueAt(r, QStringLiteral("ThisDecSum")).toDouble()});
    // The discounts are carried into the stock bills after the lines are inserted, because
    // changeDiscounts reads them from the detail table.
    changeDiscounts(number, +1);
}

// Reverses writeMaster and writeLines from the stored row with the opposite signs. `unlink` also
// detaches the stock bill or order that made a Settle or Advance bill.
void FundBill::reverseBill(const db::Record& master, bool unlink) {
    const QString number = master.value(QStringLiteral("FundBillNo")).toString();
    const int kind = m_side.typeTexts.indexOf(master.value(QStringLiteral("PayType")).toString());
    const double amount = master.value(QStringLiteral("PaySum")).toDouble();
    const QString account = master.value(QStringLiteral("AccountNo")).toString();
    const QString partner = master.value(m_side.partnerTable).toString();
    if (kind == Advance)
        changePartnerBalance(partner, -amount);
    else if (kind == ApplyAdvance)
        changePartnerBalance(partner, amount);
    // The stock bill no longer pays at once: no account either, as its own save without a
    // payment writes it. Stamped, so that a window still showing the payment saves none back.
    if (unlink && kind == Settle)
        conn().exec(QStringLiteral("update %1 set AccountNo = '', PaySum = 0, FundBillNo = '', "
                                   "%2 = ?, %3 = ?, %4 = ? where FundBillNo = ?")
                        .arg(m_side.stockMaster, bill::stampColumns()[0], bill::stampColumns()[1],
                             bill::stampColumns()[2]),
                    bill::stampValues(bill::newStamp()) << number);
    if (unlink && kind == Advance)
        conn().exec(QStringLiteral("update %1 set AccountNo = '', PaySum = 0, FundBillNo = '' "
                                   "where FundBillNo = ?")
                        .arg(m_side.orderTable),
                    {number});
    // Discounts are taken back before the lines are deleted, because changeDiscounts reads them
    // from those lines.
    changeDiscounts(number, -1);
    conn().exec(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_side.detailTable),
                {number});
    conn().exec(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_side.masterTable),
                {number});
    poster().DeleteFundDetail(number);
    // The account is posted in the opposite direction for every kind that wrote one.
    if (kind != ApplyAdvance && !account.isEmpty())
        poster().AccountBalance(m_side.receipt ? Op::Out : Op::In, account, amount);
}

void FundBill::changePartnerBalance(const QString& code, double delta) const {
    // The update itself rounds the new balance to four decimals, and a null Balance counts as 0.
    conn().exec(QStringLiteral("update %1 set Balance = R(coalesce(Balance, 0) + ?, 4) "
                               "where Id = ?")
                    .arg(m_side.partnerTable),
                {bill::stored(delta), code});
}

// A settlement discount is carried into the settled bill's own discount while the line exists,
// stamping that bill: an edit of it shown before would otherwise write its old discount back.
// The opening debt has no bill: its discount stays on the line, where the debt views, the month
// totals and the closing count it as they count the line's payment.
void FundBill::changeDiscounts(const QString& number, int sign) const {
    // Only lines that carry a discount are read, and the opening debt's lines are skipped because
    // it has no stock bill.
    QSqlQuery q = conn().exec(QStringLiteral("select BillNo, ThisDecSum from %1 where "
                                             "FundBillNo = ? and ThisDecSum <> 0 and BillNo <> ?")
                                  .arg(m_side.detailTable),
                              {number, m_side.openingDebt});
    const bill::ChangeStamp stamp = bill::newStamp();
    // A sign of +1 adds each line's discount to its stock bill's DecSum and -1 takes it back;
    // every row changed by one call shares one stamp.
    while (q.next())
        conn().exec(QStringLiteral("update %1 set DecSum = R(coalesce(DecSum, 0) + ?, 4), "
                                   "%2 = ?, %3 = ?, %4 = ? where BillNo = ?")
                        .arg(m_side.stockMaster, bill::stampColumns()[0], bill::stampColumns()[1],
                             bill::stampColumns()[2]),
                    QVariantList{bill::stored(sign * q.value(1).toDouble())}
                        << bill::stampValues(stamp) << q.value(0).toString());
}

QString FundBill::navigationCondition() const {
    // Hides bills made by return bills from navigation; coalesce keeps rows with a null PayType,
    // which `not in` would otherwise drop.
    return QStringLiteral(" and coalesce(PayType, '') not in (?, ?)");
}

QVariantList FundBill::navigationValues() const {
    return {m_side.returnTypes.value(0), m_side.returnTypes.value(1)};
}

}  // namespace money
