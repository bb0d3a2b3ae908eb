/*
 * Shared logic of bills: new, save, edit, delete and navigation, with the subclass hooks called in
 * a fixed order. Each save leaves a change stamp with a fresh UUID mark on the master row. The
 * mark kept when a bill was shown is compared with the stored one before an edit, and again under
 * the write lock of a save or delete, so a bill changed or deleted elsewhere is refused and shown
 * afresh. Refusals thrown inside the transaction roll it back and become outcomes.
 */
#include "base/BillBase.h"

#include "base/BillNumber.h"
#include "base/BillValues.h"
#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "base/Refusal.h"
#include "base/WriteOutcome.h"
#include "platform/text/DateText.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QUuid>
#include <QtDebug>
#include <algorithm>
#include <optional>

namespace bill {

QString newBillText() {
    return QStringLiteral("新单");
}
QString noBillText() {
    return QStringLiteral("单据不存在!");
}
QString saveFailedText() {
    return QStringLiteral("存盘失败！");
}
QString deleteFailedText() {
    return QStringLiteral("删除失败！");
}
QString askDeleteText() {
    return QStringLiteral("是否确定删除此单据？");
}

namespace {
// The lookup ignores case, so remarks gives 备注; a column that is not listed is named as it stands.
QString columnCaption(const QString& column) {
    static const QList<QPair<QString, QString>> captions = {
        {QStringLiteral("Remarks"), QStringLiteral("备注")},
        {QStringLiteral("OriginalNo"), QStringLiteral("票号")},
        {QStringLiteral("DeliAddr"), QStringLiteral("送货地址")},
        {QStringLiteral("FormType"), QStringLiteral("开票类型")},
        {QStringLiteral("Brief"), QStringLiteral("摘要")},
    };
    for (const auto& [name, caption] : captions)
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return caption;
    return column;
}

// A stored bill of a closed month is neither changed nor deleted: said, and after the year-end
// the set where the new year's bills go.
QString closedBillText(const db::Record& master, const QString& said) {
    // The date comes from the stored Dates text, not from the screen.
    return ClosedMonthText(said,
                           text::storedDate(master.value(QStringLiteral("Dates")).toString()));
}

}  // namespace

// Thrown rather than returned: raised inside inTransaction, it rolls the save back and becomes its
// refusal. For example, Brief with 40 gives 摘要过长,最多40个字符,不能保存!
void refuseLongText(const QString& column, int length) {
    throw Refusal(
        QStringLiteral("%1过长,最多%2个字符,不能保存!").arg(columnCaption(column)).arg(length));
}

ChangeStamp storedStamp(const db::Record& master) {
    return {master.value(QStringLiteral("ChangedBy")).toString(),
            master.value(QStringLiteral("ChangedAt")).toString(),
            master.value(QStringLiteral("ChangeMark")).toString()};
}

ChangeStamp newStamp() {
    // A mark no other save can leave: the clocks of two PCs and a second's resolution can not
    // tell two saves apart, nor a bill deleted and numbered again.
    return {Login().UseName,
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            QUuid::createUuid().toString(QUuid::WithoutBraces)};
}

const QStringList& stampColumns() {
    // This is the same order as stampValues, which leaveStamp's placeholders rely on.
    static const QStringList columns{QStringLiteral("ChangedBy"), QStringLiteral("ChangedAt"),
                                     QStringLiteral("ChangeMark")};
    return columns;
}

QVariantList stampValues(const ChangeStamp& stamp) {
    return {stamp.by, stamp.at, stamp.mark};
}

bool leaveStamp(const db::Connection& conn, const QString& table, const QString& keyColumn,
                const QString& number, const ChangeStamp& stamp) {
    // %2 is the key and %3 to %5 are the stamp columns, so the bound values are the stamp, then
    // the number. The result is true only when exactly one row changed.
    return conn.execute(QStringLiteral("update %1 set %3 = ?, %4 = ?, %5 = ? where %2 = ?")
                            .arg(conn.checkedTable(table), conn.checkedColumn(table, keyColumn),
                                 stampColumns()[0], stampColumns()[1], stampColumns()[2]),
                        stampValues(stamp) << number) == 1;
}

BillBase::BillBase(QString moduleCode, QString masterTable, QString keyColumn)
    : m_moduleCode(std::move(moduleCode)),
      m_masterTable(std::move(masterTable)),
      m_keyColumn(std::move(keyColumn)) {}

BillBase::~BillBase() = default;

const db::Connection& BillBase::conn() const {
    return DMData().Conn();
}

void BillBase::setShown(const db::Record& master) {
    // The mark kept here is what storedAsShown later compares with the stored row.
    m_billNo = master.value(m_keyColumn).toString();
    m_shownMark = storedStamp(master).mark;
}

Outcome BillBase::storedAsShown(const db::Record& stored, Command command) const {
    struct Texts {
        const char16_t* changed;  // after "单据 <number> 已被 <who> 于 <when> 修改,"
        const char16_t* deleted;  // after "单据 <number> 已被删除"
    };
    // One row per Command, in the enum's order Edit, Save, Delete, since the cast below indexes
    // it.
    static constexpr Texts texts[] = {
        {u"窗口显示的是它现在的内容,请再按修改。", u",不能修改!"},
        {u"本次修改没有存盘,窗口显示的是它现在的内容。", u",本次修改没有存盘。"},
        {u"没有删除,窗口显示的是它现在的内容。", u"。"},
    };
    const Texts& t = texts[static_cast<int>(command)];
    // An empty record is a deleted bill. For example, A001 on a save gives 单据 A001 已被删除,本次修改没有存盘。
    if (stored.isEmpty())
        return Outcome::refused(QStringLiteral("单据 %1 已被删除").arg(m_billNo) +
                                QString::fromUtf16(t.deleted));
    const ChangeStamp now = storedStamp(stored);
    // Equal marks mean nobody saved since the bill was shown; two empty marks also count as equal.
    if (now.mark == m_shownMark)
        return Outcome::done();
    // When no ChangedBy is stored, the text reads 已被修改 without who and when.
    const QString by =
        now.by.isEmpty() ? QString() : QStringLiteral(" %1 于 %2 ").arg(now.by, now.at);
    return Outcome::refused(QStringLiteral("单据 %1 已被%2修改,").arg(m_billNo, by) +
                            QString::fromUtf16(t.changed));
}

bool BillBase::closedStored(const db::Record& stored) {
    // A bill flagged by the month's closing counts as closed whatever its date.
    if (stored.value(QStringLiteral("Confirms")).toBool())
        return true;
    const QDate date = text::storedDate(stored.value(QStringLiteral("Dates")).toString());
    // An empty or unreadable date counts as not closed.
    return date.isValid() && !DMData().IsMonthOpen(date);
}

void BillBase::showAfresh(bool stored) {
    // The number is copied first because cancel clears m_billNo.
    const QString number = m_billNo;
    m_state = State::Browse;
    if (!stored || !showBill(number))
        cancel();
}

bool BillBase::savedBillShown() const {
    return !m_billNo.isEmpty() && m_billNo != newBillText();
}

Outcome BillBase::checkRight(const QString& right) const {
    if (DMSystem().CheckRight(m_moduleCode, right, false))
        return Outcome::done();
    return Outcome::refused(RightRefusal(right));
}

Outcome BillBase::checkBillDate(const QDate& date) const {
    const QString refusal = BillDateRefusal(date);
    if (refusal.isEmpty())
        return Outcome::done();
    // In adding or editing state, a month that is closed now but was not yet closed when the bill
    // was begun gets the since-begun wording. For example, if October was the last closed month
    // when the bill was begun and November was closed meanwhile, a November bill compares November
    // 1 with October 1, which is later, so it gets that text. A September date keeps the plain
    // refusal.
    const QDate month(date.year(), date.month(), 1);
    if (m_state != State::Browse && !DMData().IsMonthOpen(date) &&
        (!m_closedWhenBegun.isValid() || month > m_closedWhenBegun))
        return Outcome::refused(ClosedSinceBegunRefusal(date));
    return Outcome::refused(refusal);
}

Outcome BillBase::checkValue(double value, const QString& what) {
    if (isBookValue(value))
        return Outcome::done();
    return Outcome::refused(what + QStringLiteral(": ") + valueOutOfRangeText());
}

db::Record BillBase::storedMaster(const QString& number) const {
    // Read straight through SQLite, as Qt would read the values, without a QSqlQuery per call.
    if (m_storedMasterSql.isEmpty())
        m_storedMasterSql = QStringLiteral("select * from %1 where %2 = ? limit 1")
                                .arg(conn().checkedTable(m_masterTable),
                                     conn().checkedColumn(m_masterTable, m_keyColumn));
    // The SQL text is built once with checked table and key names and reused. No row gives an
    // empty record, which callers read as deleted.
    db::Connection::Rows rows = conn().rows(m_storedMasterSql, {number});
    if (rows.rows.isEmpty())
        return {};
    return db::Record(std::move(rows.columns), std::move(rows.rows.first()));
}

db::RowWriter& keptWriter(std::optional<db::RowWriter>& kept, const db::Connection& conn,
                          const QString& table, const QStringList& columns,
                          db::RowWriter::Options options) {
    // The writer is made on first use only: later calls return the kept one and ignore the columns
    // and options passed. Any tooLong that is given is replaced by refuseLongText.
    if (!kept) {
        options.tooLong = refuseLongText;
        kept.emplace(conn, table, columns, std::move(options));
    }
    return *kept;
}

db::RowWriter& BillBase::rowWriter(std::optional<db::RowWriter>& kept, const QString& table,
                                   const QStringList& columns,
                                   db::RowWriter::Options options) const {
    return keptWriter(kept, conn(), table, columns, std::move(options));
}

QString BillBase::nextNumber(const QString& prefix) const {
    // An empty prefix takes the overload that uses the bill type's own prefix. Both overloads
    // number by the business date.
    if (prefix.isEmpty())
        return nextBillNo(conn(), m_masterTable, m_keyColumn, Login().SysDate);
    return nextBillNo(conn(), m_masterTable, m_keyColumn, prefix, Login().SysDate);
}

Outcome BillBase::inTransaction(const std::function<void()>& writes,
                                const QString& failureText) const {
    return runWrites(conn(), writes, failureText, m_moduleCode);
}

Outcome BillBase::newBill() {
    // A bill being entered is saved first; a refused or failed save stops here, and the entry
    // stays on screen.
    if (m_state != State::Browse && hasEntry()) {
        const Outcome saved = save();
        if (!saved)
            return saved;
    }
    // Its reads wait for another PC as a save does; one that still fails is an outcome too.
    try {
        // This check sits inside the try because a right check reads the database too.
        if (Outcome o = checkRight(QStringLiteral("RAdd")); !o)
            return o;
        m_state = State::Add;
        m_billNo = newBillText();
        clearBill();
        // Another PC may have closed the month since the login: said now, not at the save.
        m_closedWhenBegun = DMData().LastClosedMonth();
        const QString closed = ClosedMonthNotice(Login().SysDate);
        // The login's month flag is refreshed from what is stored now.
        Login().MonthOpen = closed.isEmpty();
        if (!closed.isEmpty())
            ui::information(QString(), closed);
    } catch (const db::DbError& e) {
        qWarning().noquote() << m_moduleCode << e.message();
        return Outcome::failed(QStringLiteral("操作未能完成。"), plainCause(e.message()));
    }
    return Outcome::done();
}

Outcome BillBase::save() {
    // In browse state there is nothing to save, so the outcome is declined, not refused.
    if (m_state == State::Browse)
        return Outcome::declined();
    const bool adding = m_state == State::Add;
    QString number = m_billNo;
    Outcome checked = Outcome::done();
    std::optional<bool> stale;  // the stored bill was saved or deleted since shown: still stored
    bool kept = false;
    // A fresh stamp is made for each save, and the written flag is reset, so that a family's hook
    // can write this stamp together with the master row.
    m_saveStamp = newStamp();
    m_stampWritten = false;
    const Outcome saved = inTransaction(
        [&] {
            // Under the write lock, first: no other save can come between this look and the
            // writes, and nothing of this edit is checked against a bill that is not the one
            // shown.
            db::Record stored;
            if (!adding) {
                stored = storedMaster(number);
                if (Outcome o = storedAsShown(stored, Command::Save); !o) {
                    // Read after the rollback: true shows the stored bill again, false an empty
                    // one.
                    stale = !stored.isEmpty();
                    throw Refusal(o.message);
                }
                // The month the bill is taken out of, as stored now: it may have been closed
                // since the edit began.
                if (closedStored(stored))
                    throw Refusal(closedBillText(stored, QStringLiteral("单据已经月结,不能修改!")));
            }
            // Checked under the write lock: the stock and the month checked are what the
            // writes meet, and the checks' reads take no lock of their own.
            checked = checkEntries();
            if (checked)
                checked = checkSave();
            if (!checked)
                throw Refusal(checked.message);
            keepScreen();
            // Notes that keepScreen ran; only then does a failure call restoreScreen.
            kept = true;
            // The number is taken under the lock after every check, so a refused save uses none.
            if (adding)
                number = nextNumber(numberPrefix());
            beginWrites(number, adding);
            // An edit reverses the stored bill's postings before the new ones are written.
            if (!adding)
                reverseStored(stored);
            writeMaster(number, adding);
            writeLines(number);
            endWrites(number);
            // The stamp is left here only when no hook wrote it. Finding no row for the number
            // fails the save with saveFailedText.
            if (!m_stampWritten &&
                !leaveStamp(conn(), m_masterTable, m_keyColumn, number, m_saveStamp))
                throw db::DbError(QStringLiteral("单据不存在: %1").arg(number));
        },
        saveFailedText());
    // A check's refusal comes first; the transaction has already rolled back.
    if (!checked)
        return checked;
    if (stale) {
        // The refusal text came through the transaction; reread tells the caller that the screen
        // was replaced.
        Outcome refused = saved;
        showAfresh(*stale);
        refused.reread = true;
        return refused;
    }
    if (!saved) {
        if (kept)
            restoreScreen();
        return saved;
    }
    noteSaved(number);
    showSaved(number);
    // Set after showSaved, so the screen carries this save's mark for the next comparison.
    m_shownMark = m_saveStamp.mark;
    return Outcome::done();
}

Outcome BillBase::beginEdit() {
    // The checks run in this order: final kind, right, a saved bill on screen, hidden, stale, the
    // Confirms flag, and the kind's own refusal. A month closed by date alone is left to the
    // save's closedStored.
    if (isFinal())
        return Outcome::refused(QStringLiteral("此类单据存盘后不能修改!"));
    if (Outcome o = checkRight(QStringLiteral("REdit")); !o)
        return o;
    if (!savedBillShown())
        return Outcome::refused(QStringLiteral("请先查找单据,再修改!"));
    const db::Record m = storedMaster(m_billNo);
    // A bill this window hides is refused as if it did not exist.
    if (!m.isEmpty() && hiddenBill(m))
        return Outcome::refused(noBillText());
    if (Outcome o = storedAsShown(m, Command::Edit); !o) {
        showAfresh(!m.isEmpty());
        o.reread = true;
        return o;
    }
    if (m.value(QStringLiteral("Confirms")).toBool())
        return Outcome::refused(closedBillText(m, QStringLiteral("单据已经月结,不能修改!")));
    if (Outcome o = editRefusal(m); !o)
        return o;
    // Recorded when editing begins, for checkBillDate.
    m_closedWhenBegun = DMData().LastClosedMonth();
    m_state = State::Edit;
    return Outcome::done();
}

Outcome BillBase::remove() {
    if (isFinal())
        return Outcome::refused(QStringLiteral("此类单据存盘后不能删除!"));
    if (Outcome o = checkRight(QStringLiteral("RDelete")); !o)
        return o;
    if (!savedBillShown())
        return Outcome::refused(noBillText());
    // A bill of a closed month is refused as such after the question, before what the kind
    // judges (the stock, the money settled).
    if (const db::Record m = storedMaster(m_billNo); m.isEmpty() || !closedStored(m))
        if (Outcome o = deleteRefusal(); !o)
            return o;
    // Only a stored closed-month bill skipped deleteRefusal above; a missing bill still met it.
    // Cancelling this question is declined, and nothing is written.
    if (!ui::askOkCancel(QStringLiteral("提示！"), askDeleteText(), false))
        return Outcome::declined();
    // Read, judged and deleted under one write lock: what is taken back is what is stored, the
    // kind's refusal is judged again from what is stored now (a receipt, a sale or a return may
    // have come while the question was open), and no other save comes between.
    std::optional<bool> stale;
    Outcome judged = Outcome::done();
    const Outcome removed = inTransaction(
        [&] {
            // The bill is read again under the lock, because the record read before the question
            // may be outdated.
            const db::Record m = storedMaster(m_billNo);
            if (!m.isEmpty() && hiddenBill(m))
                throw Refusal(noBillText());
            if (Outcome o = storedAsShown(m, Command::Delete); !o) {
                stale = !m.isEmpty();
                throw Refusal(o.message);
            }
            if (closedStored(m))
                throw Refusal(closedBillText(m, QStringLiteral("单据已经月结,不能删除!")));
            judged = deleteRefusal();
            if (!judged)
                throw Refusal(judged.message);
            deleteWrites(m);
        },
        deleteFailedText());
    // As in save, the kind's refusal is returned as it was judged.
    if (!judged)
        return judged;
    if (stale) {
        Outcome refused = removed;
        showAfresh(*stale);
        refused.reread = true;
        return refused;
    }
    if (!removed)
        return removed;
    // A deleted bill leaves an empty screen in browse state.
    cancel();
    return Outcome::done();
}

void BillBase::cancel() {
    m_state = State::Browse;
    m_billNo.clear();
    clearBill();
}

QString BillBase::neighbour(Nav nav) const {
    const QString table = conn().checkedTable(m_masterTable);
    const QString key = conn().checkedColumn(m_masterTable, m_keyColumn);
    // Prior and Next start from the bill on screen only when it is saved. Otherwise Next finds the
    // lowest number, like First, and Prior the highest, like Last.
    const bool from = (nav == Nav::Prior || nav == Nav::Next) && savedBillShown();
    const bool lowest = nav == Nav::First || nav == Nav::Next;
    QString where = QStringLiteral("1 = 1");
    QVariantList values;
    if (from) {
        where = key + (nav == Nav::Next ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
        values << m_billNo;
    }
    values << navigationValues();
    // For example, Next from A005 runs select min(BillNo) from T where BillNo > ? followed by the
    // kind's condition, binding A005 and then the kind's values. When no bill matches, the null
    // result reads as empty.
    return conn()
        .scalar(QStringLiteral("select %1(%2) from %3 where %4%5")
                    .arg(lowest ? QStringLiteral("min") : QStringLiteral("max"), key, table, where,
                         navigationCondition()),
                values)
        .toString();
}

Outcome BillBase::navigate(Nav nav) {
    if (Outcome o = checkRight(QStringLiteral("RBrow")); !o)
        return o;
    const QString number = neighbour(nav);
    // First and Last find nothing only when no bill passes the kind's condition.
    if (number.isEmpty()) {
        switch (nav) {
            case Nav::Prior:
                return Outcome::refused(QStringLiteral("已经是第一张单据!"));
            case Nav::Next:
                return Outcome::refused(QStringLiteral("已经是最后一张单据!"));
            default:
                return Outcome::refused(QStringLiteral("没有单据!"));
        }
    }
    return showBill(number);
}

}  // namespace bill
