#pragma once

#include "base/ReportPrint.h"
#include "money/MoneyBill.h"
#include "platform/data/DataSet.h"

namespace money {

// What tells the fee, other-income and other-expense bills apart.
struct OtherKind {
    QString moduleCode{};   // FrmOtherFare
    QString masterTable{};  // GoodsFare
    QString detailTable{};  // DetailFare
    QString itemFilter{};   // OtherType.Type the item picker offers; empty for fee items
    bool income;            // the account receives the money
    QString journalText{};  // 费用支出
    QString zeroTotalText{};
    QString itemName{};  // 费用 / 收入项目 / 支出项目, in the refusal of a text that names none
};

const OtherKind& fareKind();
const OtherKind& inComeKind();
const OtherKind& outComeKind();

struct OtherHeader {
    QDate date;
    double total = 0;
    QString clerkCode;
    QString clerkName;  // as shown; written into the journal rows
    QString originalNo;
    QString remarks;
    QString account;  // may be empty: then no journal rows and no balance change
};

// The logic of the fee, other-income and other-expense windows: a total, lines of items that
// must add up to it, and the account and journal postings, saved in one transaction.
class OtherBill : public MoneyBill {
public:
    explicit OtherBill(const OtherKind& kind);

    const OtherKind& kind() const { return m_kind; }
    OtherHeader header;
    // Lines: FareId (item code), ItemSum, Brief.
    data::DataSet& lines() { return m_lines; }
    double linesTotal() const;

    Outcome showBill(const QString& number) override;
    // A new empty line after the last: the current line must hold an item and the bill be
    // shorter than the bill length.
    Outcome appendLine();
    // The most lines a bill holds (the account set's bill length; 0: no limit).
    static int billLength();
    // The items a text typed in a line names, as the goods column takes a text: the item of that
    // name (case aside); else the items whose name holds the text or whose pinyin initials start
    // with it. Only the kind's own items (fee items, or income or expense items).
    QStringList itemsTyped(const QString& typed) const;
    // The refusal of a typed text that names no item.
    QString noItemText(const QString& typed) const;

    // Printing of the saved bill on screen: template class and line query (the
    // header's is money::moneyHeaderQuery).
    QString reportClass() const { return m_kind.masterTable; }
    PrintQuery linesPrint() const;

private:
    void clearBill() override;
    // A new bill saves the one being entered first when it has lines.
    bool hasEntry() const override { return !m_lines.isEmpty(); }
    void deleteWrites(const db::Record& master) override;
    // The hooks of the one save: an edit takes the stored bill's account and journal back.
    Outcome checkSave() override;
    void reverseStored(const db::Record& master) override { reverseAccount(master); }
    void writeMaster(const QString& number, bool insert) override;
    void writeLines(const QString& number) override;
    void clearHeader();
    void dropEmptyLines();
    void reverseAccount(const db::Record& master);

    const OtherKind& m_kind;
    data::DataSet m_lines;
    std::optional<db::RowWriter> m_masterRows, m_lineRows;
};

}  // namespace money
