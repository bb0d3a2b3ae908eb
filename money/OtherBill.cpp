/*
 * Provides the logic of fee, other income and other expense bills, driven by one OtherKind record
 * per kind. The bill keeps a header struct and an in-memory line set of item, amount and brief.
 * checkSave validates them, and then writeMaster and writeLines store them and post the account
 * balance and one journal row per line. Loading goes through showBill, and deleting through
 * deleteWrites, which reverses the account effect. The three kind records are function statics, so
 * each kind has one shared instance and can be compared by address.
 */
#include "money/OtherBill.h"

#include "base/BillValues.h"
#include "base/LoginContext.h"
#include "platform/text/DateText.h"
#include "platform/text/KZUtils.h"
#include "platform/text/Round.h"

#include <QSqlQuery>

namespace money {

using bill::currency;
using bill::nonNull;

const OtherKind& fareKind() {
    // A fee bill has no itemFilter, so its items come from the Fare table; it posts as money out.
    static const OtherKind kind{.moduleCode = QStringLiteral("FrmOtherFare"),
                                .masterTable = QStringLiteral("GoodsFare"),
                                .detailTable = QStringLiteral("DetailFare"),
                                .income = false,
                                .journalText = QStringLiteral("费用支出"),
                                .zeroTotalText = QStringLiteral("请输入费用总额,否则不能保存!"),
                                .itemName = QStringLiteral("费用")};
    return kind;
}

const OtherKind& inComeKind() {
    static const OtherKind kind{.moduleCode = QStringLiteral("FrmOtherInCome"),
                                .masterTable = QStringLiteral("GoodsInCome"),
                                .detailTable = QStringLiteral("DetailInCome"),
                                .itemFilter = QStringLiteral("收入"),
                                .income = true,
                                .journalText = QStringLiteral("其他收入"),
                                .zeroTotalText = QStringLiteral("请输入收入总额,否则不能保存!"),
                                .itemName = QStringLiteral("收入项目")};
    return kind;
}

const OtherKind& outComeKind() {
    static const OtherKind kind{.moduleCode = QStringLiteral("FrmOtherOutCome"),
                                .masterTable = QStringLiteral("GoodsOutCome"),
                                .detailTable = QStringLiteral("DetailOutCome"),
                                .itemFilter = QStringLiteral("支出"),
                                .income = false,
                                .journalText = QStringLiteral("其他支出"),
                                .zeroTotalText = QStringLiteral("请输入支出总额,否则不能保存!"),
                                .itemName = QStringLiteral("支出项目")};
    return kind;
}

OtherBill::OtherBill(const OtherKind& kind)
    : MoneyBill(kind.moduleCode, kind.masterTable), m_kind(kind) {
    m_lines.setFields({data::Field(QStringLiteral("FareId")),
                       data::Field(QStringLiteral("ItemSum"), {}, QMetaType::Double),
                       data::Field(QStringLiteral("Brief"))});
    // Opens the line set and resets the header, so a new logic object starts as an empty bill
    // dated SysDate.
    m_lines.open();
    clearHeader();
}

QStringList OtherBill::itemsTyped(const QString& typed) const {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // The items are few and named by their code: read whole, matched here.
    QSqlQuery q = m_kind.itemFilter.isEmpty()
                      ? conn().exec(QStringLiteral("select Id from Fare order by AutoId"))
                      : conn().exec(QStringLiteral("select Id from OtherType where Type = ? "
                                                   "order by AutoId"),
                                    {m_kind.itemFilter});
    QStringList found;
    while (q.next()) {
        const QString item = q.value(0).toString();
        // A case-insensitive exact match returns that single item at once. Otherwise every item
        // that contains the text or whose py code starts with it is collected; an empty list means
        // none matched.
        if (item.compare(text, Qt::CaseInsensitive) == 0)
            return {item};
        if (item.contains(text, Qt::CaseInsensitive) ||
            GetNameCodes(item).py.startsWith(text, Qt::CaseInsensitive))
            found << item;
    }
    return found;
}

QString OtherBill::noItemText(const QString& typed) const {
    return QStringLiteral("没有名称或拼音首字母为 %1 的%2!").arg(typed.trimmed(), m_kind.itemName);
}

double OtherBill::linesTotal() const {
    double total = 0;
    for (int r = 0; r < m_lines.recordCount(); ++r)
        total += m_lines.valueAt(r, QStringLiteral("ItemSum")).toDouble();
    return total;
}

void OtherBill::clearHeader() {
    header = OtherHeader();
    // A cleared header keeps only the date, set to the login's SysDate.
    header.date = Login().SysDate;
}

void OtherBill::clearBill() {
    m_lines.clearRows();
    clearHeader();
}

Outcome OtherBill::showBill(const QString& number) {
    const db::Record m = storedMaster(number);
    // A number with no stored master row refuses and leaves the shown bill unchanged.
    if (m.isEmpty())
        return Outcome::refused(noBillText());
    setState(bill::State::Browse);
    setShown(m);
    OtherHeader h;
    h.date = text::parseDate(m.value(QStringLiteral("Dates")).toString());
    h.total = m.value(QStringLiteral("FareSum")).toDouble();
    h.clerkCode = m.value(QStringLiteral("Clerk")).toString();
    // The clerk name is looked up again, so an empty or unknown code gives an empty name.
    h.clerkName = nameOf(conn(), QStringLiteral("Operationer"), h.clerkCode);
    h.originalNo = m.value(QStringLiteral("OriginalNo")).toString();
    h.remarks = m.value(QStringLiteral("Remarks")).toString();
    h.account = m.value(QStringLiteral("AccountNo")).toString();
    header = h;
    // Lines are loaded in Id order, the order in which writeLines inserted them.
    m_lines.load(conn(),
                 QStringLiteral("select FareId, ItemSum, Brief from %1 where FundBillNo = ? "
                                "order by Id")
                     .arg(m_kind.detailTable),
                 {billNo()});
    return Outcome::done();
}

namespace {
// 费用, 收入 or 支出: the word the kind's printouts use.
QString printWord(const OtherKind& kind) {
    // Fee bills are recognised by the address of their shared kind record, because fees and
    // expenses both have income false.
    if (&kind == &fareKind())
        return QStringLiteral("费用");
    return kind.income ? QStringLiteral("收入") : QStringLiteral("支出");
}
}  // namespace

PrintQuery OtherBill::linesPrint() const {
    const QString word = printWord(m_kind);
    // The word becomes part of the column aliases; for fees the columns are 费用编号 and 费用金额.
    return {QStringLiteral("select FareId as %1编号, ItemSum as %1金额, Brief as 摘要 from %2 "
                           "where FundBillNo = ? order by Id")
                .arg(word, m_kind.detailTable),
            {billNo()}};
}

int OtherBill::billLength() {
    // A BillLen of zero or less means lines are not limited.
    return Login().BillLen;
}

namespace {
QString billFullText(int length) {
    return QStringLiteral("单据明细最多%1行,不能再增加!").arg(length);
}
}  // namespace

Outcome OtherBill::appendLine() {
    // Appending is declined in browse state. It is also declined while the last line has no item,
    // so at most one empty line exists at a time.
    if (state() == bill::State::Browse)
        return Outcome::declined();
    if (m_lines.isEditing())
        m_lines.post();
    if (!m_lines.isEmpty() &&
        m_lines.valueAt(m_lines.recordCount() - 1, QStringLiteral("FareId")).toString().isEmpty())
        return Outcome::declined();
    // With BillLen 3 and three lines, a fourth is refused with the limit message.
    if (billLength() > 0 && m_lines.recordCount() >= billLength())
        return Outcome::refused(billFullText(billLength()));
    m_lines.append();
    // A new line starts with a zero amount rather than null, so the totals can add it.
    m_lines.setValue(QStringLiteral("ItemSum"), 0.0);
    return Outcome::done();
}

// A line without an item is dropped, as the grid does when the focus leaves it.
void OtherBill::dropEmptyLines() {
    if (m_lines.isEditing())
        m_lines.post();
    // Walks from the last row down so removing a row does not shift rows still to be visited.
    for (int r = m_lines.recordCount() - 1; r >= 0; --r)
        if (m_lines.valueAt(r, QStringLiteral("FareId")).toString().trimmed().isEmpty() &&
            m_lines.moveTo(r))
            m_lines.remove();
}

Outcome OtherBill::checkSave() {
    // Empty lines are dropped first so that the checks and the count below see only real lines.
    dropEmptyLines();
    if (Outcome o = checkBillDate(header.date); !o)
        return o;
    if (Outcome o = checkValue(header.total, QStringLiteral("总金额")); !o)
        return o;
    for (int r = 0; r < m_lines.recordCount(); ++r)
        if (Outcome o = checkValue(m_lines.valueAt(r, QStringLiteral("ItemSum")).toDouble(),
                                   QStringLiteral("第%1行 金额").arg(r + 1));
            !o)
            return o;
    // Checked again here because appendLine's limit does not cover lines that arrive by loading.
    if (billLength() > 0 && m_lines.recordCount() > billLength())
        return Outcome::refused(billFullText(billLength()));
    if (header.total < 0)
        return Outcome::refused(QStringLiteral("总金额不能为负数,不能保存!")).about(&header.total);
    for (int r = 0; r < m_lines.recordCount(); ++r)
        if (m_lines.valueAt(r, QStringLiteral("ItemSum")).toDouble() < 0)
            return Outcome::refused(QStringLiteral("第%1行 金额不能为负数,不能保存!").arg(r + 1));
    if (R(header.total, 4) == 0)
        return Outcome::refused(m_kind.zeroTotalText).about(&header.total);
    if (m_lines.isEmpty())
        return Outcome::refused(QStringLiteral("请输入业务明细数据,否则不能保存!"));
    if (R(header.total, 4) != R(linesTotal(), 4))
        return Outcome::refused(QStringLiteral("总金额和累计金额不等!"));
    // The account check comes last, so all value errors are reported before any account error.
    return checkAccount(header.account);
}

void OtherBill::writeMaster(const QString& number, bool insert) {
    const OtherHeader& h = header;
    // The rounded total is both stored and posted to the account, so the balance and the row
    // agree.
    const double total = R(h.total, 4);
    db::RowWriter& master =
        rowWriter(m_masterRows, m_kind.masterTable,
                  QStringList{QStringLiteral("Dates"), QStringLiteral("FareSum"),
                              QStringLiteral("Clerk"), QStringLiteral("OriginalNo"),
                              QStringLiteral("Operator"), QStringLiteral("Remarks"),
                              QStringLiteral("AccountNo"), QStringLiteral("FundBillNo")} +
                      bill::stampColumns(),
                  {.key = QStringLiteral("FundBillNo")});
    const QVariantList values = QVariantList{text::dateText(h.date),   total,
                                             nonNull(h.clerkCode),     nonNull(h.originalNo),
                                             nonNull(Login().UseName), nonNull(h.remarks),
                                             nonNull(h.account),       number} +
                                bill::stampValues(saveStamp());
    // stampWritten runs after the stamp values are read and before the row is written.
    stampWritten();
    if (insert)
        master.insert(values);
    else
        master.update(values);
    // Earlier journal rows of this number are removed before posting, and writeLines adds the new
    // ones. A bill without an account gets no balance change and no journal rows.
    poster().DeleteFundDetail(number);
    if (!h.account.isEmpty())
        poster().AccountBalance(m_kind.income ? Op::In : Op::Out, h.account, total);
}

void OtherBill::writeLines(const QString& number) {
    const OtherHeader& h = header;
    // Lines are replaced whole: the stored ones are deleted, then each line in memory is inserted.
    conn().exec(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_kind.detailTable),
                {number});
    db::RowWriter& lines = rowWriter(m_lineRows, m_kind.detailTable,
                                     {QStringLiteral("FundBillNo"), QStringLiteral("FareId"),
                                      QStringLiteral("ItemSum"), QStringLiteral("Brief")});
    for (int r = 0; r < m_lines.recordCount(); ++r)
        lines.insert({number, m_lines.valueAt(r, QStringLiteral("FareId")).toString(),
                      currency(m_lines.valueAt(r, QStringLiteral("ItemSum")).toDouble()),
                      nonNull(m_lines.valueAt(r, QStringLiteral("Brief")).toString())});
    if (h.account.isEmpty())
        return;
    // A journal row per item line.
    for (int r = 0; r < m_lines.recordCount(); ++r) {
        const double sum = m_lines.valueAt(r, QStringLiteral("ItemSum")).toDouble();
        poster().FundDetail({.fundBillNo = number,
                             .date = h.date,
                             .brief = m_lines.valueAt(r, QStringLiteral("FareId")).toString() +
                                      QStringLiteral(":") +
                                      m_lines.valueAt(r, QStringLiteral("Brief")).toString(),
                             .accountNo = h.account,
                             .originalNo = h.originalNo,
                             .name = h.clerkName,
                             .getSum = m_kind.income ? sum : 0,
                             .paySum = m_kind.income ? 0 : sum,
                             .opType = m_kind.journalText});
    }
}

// Takes the saved bill's effect off its saved account and removes its journal rows.
void OtherBill::reverseAccount(const db::Record& master) {
    const QString account = master.value(QStringLiteral("AccountNo")).toString();
    // Applies the opposite operation with the stored total, so an income bill of 200 takes 200
    // back out of its stored account.
    if (!account.isEmpty())
        poster().AccountBalance(m_kind.income ? Op::Out : Op::In, account,
                                master.value(QStringLiteral("FareSum")).toDouble());
    poster().DeleteFundDetail(master.value(QStringLiteral("FundBillNo")).toString());
}

void OtherBill::deleteWrites(const db::Record& m) {
    // Lines go first and the master row last. reverseAccount reads the master record passed in, so
    // the stored row must still be readable when this runs.
    conn().exec(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_kind.detailTable),
                {billNo()});
    reverseAccount(m);
    conn().exec(QStringLiteral("delete from %1 where FundBillNo = ?").arg(m_kind.masterTable),
                {billNo()});
}

}  // namespace money
