#pragma once

#include "base/BillContract.h"
#include "platform/db/Connection.h"
#include "platform/db/Record.h"
#include "platform/db/RowWriter.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace bill {

// Texts every bill shows.
QString newBillText();  // "新单"
QString noBillText();   // "单据不存在!"
QString saveFailedText();
QString deleteFailedText();
QString askDeleteText();

// Refuses a text longer than its column holds (text(n) in the schema): the row writers' check.
[[noreturn]] void refuseLongText(const QString& column, int length);
// The writer of table's rows through columns, made at its first use and kept in kept; a text
// longer than its column holds refuses the save.
db::RowWriter& keptWriter(std::optional<db::RowWriter>& kept, const db::Connection& conn,
                          const QString& table, const QStringList& columns,
                          db::RowWriter::Options options = {});

// Who saved a bill last and when, and the mark that save left on its master row: every save
// leaves a new mark, so a bill shown with one mark and stored with another was saved since.
struct ChangeStamp {
    QString by, at, mark;
};
ChangeStamp storedStamp(const db::Record& master);
// A new stamp of the logged-in user, now.
ChangeStamp newStamp();
// The master-row columns of a stamp (ChangedBy, ChangedAt, ChangeMark), and its values in
// their order: a writer of a bill's master row writes them with its own columns.
const QStringList& stampColumns();
QVariantList stampValues(const ChangeStamp& stamp);
// Leaves stamp on the master row of number, inside the caller's transaction; false when there is
// no such row.
bool leaveStamp(const db::Connection& conn, const QString& table, const QString& keyColumn,
                const QString& number, const ChangeStamp& stamp);

// What every bill logic shares, stock or money: the state, the number on screen, the module's
// rights and the closed-month guard, numbering, navigation, and the transaction that turns a
// failure into an outcome and no change. A kind adds its header, lines, validation and postings.
class BillBase : public BillLogic {
public:
    // keyColumn: the master table's number column (BillNo, FundBillNo).
    BillBase(QString moduleCode, QString masterTable, QString keyColumn);
    ~BillBase() override;
    BillBase(const BillBase&) = delete;
    BillBase& operator=(const BillBase&) = delete;

    QString moduleCode() const override { return m_moduleCode; }
    State state() const override { return m_state; }
    QString billNo() const override { return m_billNo; }
    const QString& masterTable() const { return m_masterTable; }
    const QString& keyColumn() const { return m_keyColumn; }
    const db::Connection& conn() const;

    // Saves a bill being entered first (when it has an entry), then the add right, state add,
    // "新单" and an empty bill.
    Outcome newBill() override;
    // The one save of every bill: the kind's checks; then in one transaction the number of a new
    // bill or the stored bill taken back, the master written, the lines written and posted, the
    // change stamp left; then the saved bill shown. On refusal or failure nothing is changed on
    // disk and the screen is put back as it was. An edit of a bill saved (or deleted) by another
    // save since it was shown is refused, naming who and when, and the bill is shown as stored.
    Outcome save() override;
    // The edit right; a saved bill on screen, not final, its stored row not of a closed month
    // and as shown (else it is shown afresh), and the kind's own refusal; then state edit.
    Outcome beginEdit() override;
    // The delete right; a saved bill on screen; the kind's refusal; the question; then in one
    // transaction the stored row checked (not of a closed month, as shown, else it is shown
    // afresh) and the kind's delete writes; then an empty bill.
    Outcome remove() override;
    void cancel() override;
    bool unsaved() const override {
        return m_state == State::Edit || (m_state == State::Add && hasEntry());
    }
    Outcome navigate(Nav nav) override;
    int saveCount() const override { return m_saveCount; }
    QString savedBillNo() const override { return m_savedBillNo; }

    // A value that reaches the books: finite and within range. what names it in the message.
    static Outcome checkValue(double value, const QString& what);

protected:
    // Empties what the bill shows: header and lines.
    virtual void clearBill() = 0;
    // True when a bill being entered has something worth saving before a new one.
    virtual bool hasEntry() const { return true; }
    // Saved bills of a kind that is final (stock-take, cost re-pricing) are neither edited nor
    // deleted.
    virtual bool isFinal() const { return false; }
    // A stored bill this window does not show (e.g. one kept by another kind).
    virtual bool hiddenBill(const db::Record& master) const {
        Q_UNUSED(master);
        return false;
    }
    // Navigation skips hidden bills by this condition (" and ..." with ? values) on the master
    // table; fixed text per kind.
    virtual QString navigationCondition() const { return {}; }
    virtual QVariantList navigationValues() const { return {}; }
    // The kind's own edit refusal for the stored row.
    virtual Outcome editRefusal(const db::Record& master) {
        Q_UNUSED(master);
        return Outcome::done();
    }
    // The kind's own delete refusal, asked before the question and judged again inside the
    // delete's transaction, from what is stored then.
    virtual Outcome deleteRefusal() { return Outcome::done(); }
    // The writes of a delete, inside its transaction.
    virtual void deleteWrites(const db::Record& master) = 0;

    // The steps of save(), in the order it calls them. The stock family fills checkEntries,
    // keepScreen, beginWrites, writeLines, endWrites, restoreScreen and showSaved once for its
    // kinds; a kind overrides checkSave and writeMaster, where it needs them reverseStored,
    // writeLines (money bills) and numberPrefix, and the delete's deleteRefusal.
    // The family's checks of what was entered (values in range, bill length), before the kind's.
    virtual Outcome checkEntries() { return Outcome::done(); }
    // The kind's checks before anything is written: a refusal stops the save.
    virtual Outcome checkSave() = 0;
    // Keeps what the writes change on screen, so that a failed save can put it back.
    virtual void keepScreen() {}
    // Inside the transaction, before anything else: number is the new or the edited bill's.
    virtual void beginWrites(const QString& number, bool adding) {
        Q_UNUSED(number);
        Q_UNUSED(adding);
    }
    // An edit: takes the stored bill's postings back (its master row as stored).
    virtual void reverseStored(const db::Record& master) { Q_UNUSED(master); }
    // Writes the master row and the master-level postings (account, journal, money bills).
    virtual void writeMaster(const QString& number, bool adding) = 0;
    // Writes the lines and posts each.
    virtual void writeLines(const QString& number) { Q_UNUSED(number); }
    // Last in the transaction: what needs the whole bill posted.
    virtual void endWrites(const QString& number) { Q_UNUSED(number); }
    // A failed save: the screen as keepScreen found it.
    virtual void restoreScreen() {}
    // The saved bill in browse state.
    virtual void showSaved(const QString& number) { showBill(number); }
    // The prefix of a new number; empty: the bill type's.
    virtual QString numberPrefix() const { return {}; }

    // The stamp the save under way leaves on the master row: a family writes it with the master
    // row's own write and says so (stampWritten), so that no statement is added to a save; where
    // none did, the save leaves it after the writes.
    const ChangeStamp& saveStamp() const { return m_saveStamp; }
    void stampWritten() { m_stampWritten = true; }

    void setState(State s) { m_state = s; }
    // A save wrote the bill of this number.
    void noteSaved(const QString& number) {
        ++m_saveCount;
        m_savedBillNo = number;
    }
    // The stored bill of this master row is on screen: its number and the stamp it was shown with.
    void setShown(const db::Record& master);
    // A saved bill is on screen (not empty, not "新单").
    bool savedBillShown() const;
    Outcome checkRight(const QString& right) const;
    // Not before the books' start, not in a closed month; a month closed on another PC since
    // the bill was begun is said as such.
    Outcome checkBillDate(const QDate& date) const;
    db::Record storedMaster(const QString& number) const;
    // keptWriter on the bill's connection.
    db::RowWriter& rowWriter(std::optional<db::RowWriter>& kept, const QString& table,
                             const QStringList& columns, db::RowWriter::Options options = {}) const;
    // The next number of the master table for the business date, with the bill-type prefix
    // unless one is given.
    QString nextNumber(const QString& prefix = {}) const;
    // Runs writes in one transaction. A bill::Refusal becomes a refusal with its text, any other
    // failure failureText with the cause; either way nothing is changed.
    Outcome inTransaction(const std::function<void()>& writes, const QString& failureText) const;

private:
    QString neighbour(Nav nav) const;
    // The stored row of the bill on screen (empty: deleted) against the stamp it was shown with:
    // a refusal of the command naming who saved it since and when, or saying it was deleted.
    enum class Command { Edit, Save, Delete };
    Outcome storedAsShown(const db::Record& stored, Command command) const;
    // The stored bill lies in a closed month (flagged by the closing, or its month closed since,
    // or after a year the year-end carried): neither changed nor deleted.
    static bool closedStored(const db::Record& stored);
    // After such a refusal: the bill as stored, or none.
    void showAfresh(bool stored);

    QString m_moduleCode;
    QString m_masterTable;
    QString m_keyColumn;
    State m_state = State::Browse;
    QString m_billNo;
    int m_saveCount = 0;
    QString m_savedBillNo;
    // The mark of the bill on screen as it was shown or saved (empty: none, or saved before marks).
    QString m_shownMark;
    ChangeStamp m_saveStamp;
    bool m_stampWritten = false;
    // The last month closed when the bill on screen was begun (invalid: none was).
    QDate m_closedWhenBegun;
    // The stored master's read, made once.
    mutable QString m_storedMasterSql;
};

}  // namespace bill
