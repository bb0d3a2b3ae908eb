#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"

#include <QList>
#include <QPair>
#include <memory>
#include <optional>

class QPushButton;
class QToolButton;
class RecordEditor;
namespace db {
class Connection;
}

// The code proposed for a new row of the table: the next code after the codes in the key
// column. nullopt when the table has no row (the code field is then left alone); an empty text
// when no code ends in digits.
std::optional<QString> ProposedCode(const db::Connection& conn, const QString& table,
                                    const QString& keyColumn);

// Base of the master-data edit dialogs: adds (EditMode 1) or changes (EditMode 2) one row of
// DSEdit, normally the list's own data set, and saves each row in one transaction. A concrete
// dialog places its controls on Panel1, binds them to fields and overrides Validate (its checks,
// with their messages), Save (to prepare fields first) and AfterPost (rename cascades, inside
// the save's transaction).
class TFrmBaseDataEdit : public TFrmBaseD {
    Q_OBJECT
public:
    // table: the business table the dialog writes; keyColumn: the row's code.
    explicit TFrmBaseDataEdit(QString table, QWidget* parent = nullptr,
                              QString keyColumn = QStringLiteral("Id"));
    ~TFrmBaseDataEdit() override;

    int EditMode = 1;       // 1 add, 2 edit
    bool AutoCode = false;  // propose the next code for new rows
    // The rows edited: set by the opener to the list's data set; AdoqEdit when none is set.
    data::DataSet* DSEdit;
    data::DataSet AdoqEdit;

    QWidget* Panel1;
    QWidget* DBNavigator1;
    QToolButton* BtFirst;
    QToolButton* BtPrior;
    QToolButton* BtNext;
    QToolButton* BtLast;
    QPushButton* BtSaveAdd;
    QPushButton* BtSaveExit;
    QPushButton* BtCancelExit;

    const QString& table() const { return m_table; }
    const QString& keyColumn() const { return m_key; }
    // The code the row had when its edit began (empty while adding): what rename cascades look
    // for.
    QString OldKey() const;

    // Binds a control on Panel1 to a field of DSEdit: line edits, combo boxes, plain-text edits
    // and check boxes show the current row and are written back before each save. A line edit
    // shows a number in its field's display format; a look-up field (TMyEdit) holds the code.
    void Bind(QWidget* control, const QString& field);
    // Shows the current row of DSEdit in the bound controls.
    void ShowRow();

    void done(int r) override;

protected:
    void InitForm() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

    // Required fields, lengths, duplicates: shows its own message and returns false to refuse.
    virtual bool Validate() { return true; }
    // Writes the bound controls into the row, then validates, writes, posts and runs AfterPost
    // in one transaction; on a database error shows "存盘失败！" and keeps the row in edit.
    virtual bool Save();
    // Runs inside the save's transaction after the row was written; may throw db::DbError.
    virtual void AfterPost() {}
    // Called after each new row was started: with AutoCode proposes the next code of the table.
    virtual void ProposeCode();
    // The business connection the dialog writes through.
    virtual const db::Connection& Conn() const;

    // The rows' editor; made when the dialog is shown.
    RecordEditor& Editor() const { return *m_editor; }
    // The editor was made, no row started yet: dialogs whose record rules take over the
    // editor's hooks attach them here.
    virtual void EditorCreated() {}
    // Starts a new row (EditMode 1, with its proposed code) or puts the current row in edit.
    virtual void BeginRow(int mode);
    // 保存增加: the save, then a new row; false when the save was refused.
    virtual bool SaveAndAdd();
    // Writes the bound controls into the row.
    void StoreControls();

private:
    void begin(int mode);
    void saveAdd();
    void saveExit();
    void navigate(void (data::DataSet::*step)());
    void updateNavigator();
    bool arrowMovesFocus(QKeyEvent* e);

    QString m_table;
    QString m_key;
    std::unique_ptr<RecordEditor> m_editor;
    // The list's rows are edited here: its grid waits until the dialog closes instead of showing
    // the pending row as it is typed.
    bool m_listQuiet = false;
    void quietList(bool on);
    QList<QPair<QWidget*, QString>> m_bound;
};
