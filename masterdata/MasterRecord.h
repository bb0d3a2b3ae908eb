#pragma once

#include "base/LookUp.h"
#include "base/RecordEditor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Connection;
}
namespace data {
class DataSet;
}

// What a master-data edit dialog does besides showing its boxes: the defaults of a new row, the
// proposed code, the duplicate checks, the fields prepared before the save, the copy of the row
// saved last and the rename cascade into the tables that name the row's code. It works on the
// rows the dialog edits through the dialog's RecordEditor, whose validate and afterPost hooks it
// takes over. Each master table has a small subclass with its own rules and messages.
class MasterRecord {
public:
    using Mode = RecordEditor::Mode;

    // A table and column that store the code of this table's rows.
    struct Reference {
        QString table;
        QString column;
    };

    MasterRecord(const db::Connection& conn, data::DataSet& rows, RecordEditor& editor,
                 QString table);
    virtual ~MasterRecord() = default;
    MasterRecord(const MasterRecord&) = delete;
    MasterRecord& operator=(const MasterRecord&) = delete;

    // Opening the dialog, or a navigator move (edit): starts the row in the editor; a new row
    // gets its defaults and, with autoCode, the proposed code.
    void begin(Mode mode, bool autoCode = false);
    // 保存退出 and the save before a navigator move.
    bool save();
    // The checks and prepared fields of save without writing: false (with the message shown)
    // when the dialog would refuse the row. The import checks rows this way before it writes
    // them in one go.
    bool check();
    // 保存增加: the save, then a new row; with copyLast it starts with the fields of the row
    // saved last (never its code).
    bool saveAndAdd(bool autoCode = false, bool copyLast = false);
    // The new row after a save: begin in add mode, then with copyLast the fields of the row
    // saved last.
    void beginNext(bool autoCode, bool copyLast);
    // Leaving the code box: false when another row has the code; the message is shown, and the
    // code is emptied (adding) or put back to the old code (editing).
    bool checkCode();
    // The editor's hooks: the checks before writing (shows its message; false stops the save)
    // and the cascade inside the save's transaction.
    virtual bool validate() = 0;
    virtual void afterPost();

    Mode mode() const { return m_editor.mode(); }
    QString code() const;
    // The code the row had when its edit began; empty for a new row.
    QString oldCode() const { return m_editor.oldKey(); }
    // AutoId of the row saved last, invalid before the first save.
    QVariant lastAutoId() const { return m_lastAutoId; }
    const QString& table() const { return m_table; }

    // The code the next-code rule proposes over the table's codes (empty when none ends in
    // digits); an invalid QVariant when the table has no rows, so nothing is proposed.
    QVariant proposedCode() const;
    // When set, a new row's code is looked up here rather than in the table: the import keeps
    // the table's codes, and those it wrote, in memory.
    std::function<bool(const QString& code)> codeInUse;

    // Leaving a number box empty: the column holds 0.
    void zeroIfEmpty(const QString& column) { fillZeros({column}); }

protected:
    // Defaults of a new row (after begin and after 保存增加 started it).
    virtual void setDefaults() {}
    // Fields made before the save (look-up codes, search codes, dates).
    virtual void prepare() {}
    // The tables the rename cascade rewrites, in order.
    virtual QList<Reference> references() const { return {}; }
    // Columns copied from the row saved last, and what follows the copy.
    virtual QStringList copiedColumns() const { return {}; }
    virtual void afterCopy() {}
    // A new row after 保存增加, before the copy (look-up fields emptied when not copying).
    virtual void startNext(bool copyLast) { (void)copyLast; }
    // Number columns that hold 0 rather than nothing; amounts are kept at four decimals.
    virtual QStringList zeroColumns() const { return {}; }
    // Whether the code box is checked on leaving it in edit mode too.
    virtual bool checksCodeOnEdit() const { return true; }
    virtual QString duplicateMessage() const = 0;
    // The table whose codes the exit check looks at (the accounts check their opening rows).
    virtual QString exitCheckTable() const { return m_table; }

    // Another row has the code (adding: any row; editing: a row other than this one).
    bool codeTaken(const QString& table) const;
    // Shows the message and returns false.
    static bool refuse(const QString& message);
    // The duplicate refusal of validate: the message, the code emptied unless keepCode.
    bool refuseDuplicate(const QString& message, bool keepCode = false);
    // Sets every listed column of the row that holds nothing to 0, amounts to four decimals.
    void fillZeros(const QStringList& columns);
    // Refuses (with its message) a number that is not finite or beyond text::kNumberLimit.
    bool numbersInRange() const;
    // The search codes of the name into py, wbh and wb.
    void makeSearchCodes();
    QString text(const QString& column) const;
    void setValue(const QString& column, const QVariant& value);
    bool isEmpty(const QString& column) const;

    const db::Connection& m_conn;
    data::DataSet& m_rows;
    RecordEditor& m_editor;

private:
    void copyLast();
    // The fields made before a save and the number checks; false when a number is refused.
    bool prepareForSave();

    QString m_table;
    QVariant m_lastAutoId;
};

// The delete check of a list: the first reference that names the code refuses.
struct DeleteCheck {
    QString sql;  // "select 1 from ... where ... = ?", the code bound once per "?"
    QString message;
};
// Empty when the code may be deleted, otherwise the refusal to show.
QString deleteRefusal(const db::Connection& conn, const QList<DeleteCheck>& checks,
                      const QString& code);
// The list's CanDelete: shows the refusal and returns false, or returns true.
bool canDelete(const db::Connection& conn, const QList<DeleteCheck>& checks, const QString& code);
