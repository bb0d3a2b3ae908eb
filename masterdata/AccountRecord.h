#pragma once

#include "masterdata/MasterRecord.h"

// The opening-balance dialog's rules. The dialog edits the FirstAccount rows; its save also
// writes the account in AccountSet: a new account starts with the opening balance as its
// current balance, and a changed opening balance moves the current balance by the difference.
// An account's name is given when it is created and never changed.
class AccountRecord : public MasterRecord {
public:
    AccountRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor);

    bool validate() override;
    void afterPost() override;

    // The list's delete check: refused while a money bill or a month's closing names the account.
    static QList<DeleteCheck> deleteChecks();
    // Deletes the account and its opening balance in one transaction; on an error shows
    // "删除出错！" and changes nothing.
    static bool remove(const db::Connection& conn, const QString& name);
    // Whether an account of this name exists.
    static bool exists(const db::Connection& conn, const QString& name);
    // The accounts a typed text names, as a client or goods field finds its rows: the account of
    // that name alone, else every account whose name or search codes (pinyin, wubi initials)
    // hold the text, in name order.
    static QStringList matching(const db::Connection& conn, const QString& text);

protected:
    void prepare() override;
    QStringList zeroColumns() const override;
    bool checksCodeOnEdit() const override { return false; }
    QString duplicateMessage() const override;
};
