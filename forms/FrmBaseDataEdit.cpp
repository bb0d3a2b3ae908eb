/*
 * Base of the dialogs that edit records of one table. A subclass binds its controls to fields with
 * Bind; the dialog copies the current row into them (ShowRow) and back out (StoreControls) around
 * every save. Rows come from DSEdit, which is the dialog's own AdoqEdit unless a list hands in its
 * data set, and that list's controls stay disabled while the dialog is open. Each programmatic
 * show makes a RecordEditor over DSEdit and begins the row in EditMode (1 adds, anything else
 * edits). Save-and-add, save-and-exit and the navigator all save first and stop on a refusal;
 * closing in any way drops an unsaved row.
 */
#include "forms/FrmBaseDataEdit.h"

#include "base/DataModules.h"
#include "base/LoginContext.h"
#include "base/NextCode.h"
#include "base/RecordEditor.h"
#include "forms/MyEdit.h"
#include "platform/data/DataSetModel.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

std::optional<QString> ProposedCode(const db::Connection& conn, const QString& table,
                                    const QString& keyColumn) {
    // Table and column names pass the connection's checks before they go into the query text.
    const QString t = conn.checkedTable(table);
    QSqlQuery q = conn.exec(QStringLiteral("select ") + conn.checkedColumn(t, keyColumn) +
                            QStringLiteral(" from ") + t);
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    // An empty table proposes nothing; otherwise NextCode gets every key in the table.
    if (codes.isEmpty())
        return std::nullopt;
    return NextCode(codes);
}

namespace {
QString displayText(const data::DataSet& rows, const QString& field, const QVariant& v) {
    const int i = rows.fieldIndex(field);
    // An unknown field, or one without a display format, shows its plain text.
    if (i < 0 || rows.field(i).displayFormat.isEmpty())
        return v.toString();
    return data::DataSetModel::displayText(rows.field(i), v);
}

QToolButton* navButton(const char* name, const QString& arrow, const QString& hint,
                       QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(arrow);
    b->setToolTip(hint);
    // No focus, so a click leaves the focus in the field being typed, and Enter or the arrow keys
    // never stop on these buttons.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
}  // namespace

TFrmBaseDataEdit::TFrmBaseDataEdit(QString table, QWidget* parent, QString keyColumn)
    : TFrmBaseD(parent), DSEdit(&AdoqEdit), m_table(std::move(table)), m_key(std::move(keyColumn)) {
    setObjectName(QStringLiteral("FrmBaseDataEdit"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1, 1);

    auto* bottom = new QHBoxLayout;
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    BtFirst = navButton("BtFirst", QStringLiteral("|◀"), QStringLiteral("首记录"), DBNavigator1);
    BtPrior = navButton("BtPrior", QStringLiteral("◀"), QStringLiteral("前记录"), DBNavigator1);
    BtNext = navButton("BtNext", QStringLiteral("▶"), QStringLiteral("后记录"), DBNavigator1);
    BtLast = navButton("BtLast", QStringLiteral("▶|"), QStringLiteral("末记录"), DBNavigator1);
    for (QToolButton* b : {BtFirst, BtPrior, BtNext, BtLast})
        nav->addWidget(b);
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    BtSaveAdd = MakeButton(QStringLiteral("BtSaveAdd"), QStringLiteral("保存增加(&A)"), this);
    BtSaveAdd->setToolTip(QStringLiteral("保存操作并新增一条记录"));
    BtSaveExit = MakeButton(QStringLiteral("BtSaveExit"), QStringLiteral("保存退出(&S)"), this);
    BtSaveExit->setToolTip(QStringLiteral("保存操作并退出"));
    BtCancelExit = MakeButton(QStringLiteral("BtCancelExit"), QStringLiteral("取消退出(&E)"), this);
    BtCancelExit->setToolTip(QStringLiteral("取消操作并退出"));
    for (QPushButton* b : {BtSaveAdd, BtSaveExit, BtCancelExit})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    connect(BtSaveAdd, &QPushButton::clicked, this, &TFrmBaseDataEdit::saveAdd);
    connect(BtSaveExit, &QPushButton::clicked, this, &TFrmBaseDataEdit::saveExit);
    connect(BtCancelExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtFirst, &QToolButton::clicked, this, [this] { navigate(&data::DataSet::first); });
    connect(BtPrior, &QToolButton::clicked, this, [this] { navigate(&data::DataSet::prior); });
    connect(BtNext, &QToolButton::clicked, this, [this] { navigate(&data::DataSet::next); });
    connect(BtLast, &QToolButton::clicked, this, [this] { navigate(&data::DataSet::last); });
}

TFrmBaseDataEdit::~TFrmBaseDataEdit() {
    // If the dialog never closed through done, the list's controls are turned back on here.
    quietList(false);
}

void TFrmBaseDataEdit::quietList(bool on) {
    // Repeated calls and the dialog's own data set are skipped, so each disable on a list is
    // matched by exactly one enable.
    if (on == m_listQuiet || !DSEdit || DSEdit == &AdoqEdit)
        return;
    m_listQuiet = on;
    if (on)
        DSEdit->disableControls();
    else
        DSEdit->enableControls();
}

const db::Connection& TFrmBaseDataEdit::Conn() const {
    return DMData().Conn();
}

QString TFrmBaseDataEdit::OldKey() const {
    return m_editor ? m_editor->oldKey() : QString();
}

void TFrmBaseDataEdit::Bind(QWidget* control, const QString& field) {
    // Controls are copied in the order they were bound.
    m_bound.append({control, field});
}

void TFrmBaseDataEdit::ShowRow() {
    for (const auto& [w, field] : m_bound) {
        const QVariant v = DSEdit->value(field);
        // A look-up field takes the value as a code through setCode. Other kinds get it as text,
        // or as a boolean for a check box, and a control of any other kind is left unchanged.
        if (auto* look = qobject_cast<TMyEdit*>(w))
            look->setCode(v.toString());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(displayText(*DSEdit, field, v));
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentText(v.toString());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            m->setPlainText(v.toString());
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(v.toBool());
    }
}

void TFrmBaseDataEdit::StoreControls() {
    for (const auto& [w, field] : m_bound) {
        if (auto* look = qobject_cast<TMyEdit*>(w)) {
            // settle() comes before Hint(), so the field is read in its settled state. A check box
            // is stored as 1 or 0, and a line edit as it is shown.
            look->settle();
            DSEdit->setValue(field, look->Hint());
        } else if (auto* e = qobject_cast<QLineEdit*>(w))
            DSEdit->setValue(field, e->text());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            DSEdit->setValue(field, c->currentText());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            DSEdit->setValue(field, m->toPlainText());
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            DSEdit->setValue(field, b->isChecked() ? 1 : 0);
    }
}

void TFrmBaseDataEdit::InitForm() {
    TFrmBaseD::InitForm();
    SetImeNames(this);
    // Look-up fields search the rows of the connection the dialog writes.
    for (TMyEdit* look : findChildren<TMyEdit*>())
        if (!look->AConnection())
            look->setAConnection(&Conn());
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    SetBackground(this, colors::cream());
    SetBackground(Panel1, colors::cream());
}

void TFrmBaseDataEdit::showEvent(QShowEvent* e) {
    TFrmBaseD::showEvent(e);
    if (e->spontaneous())
        return;
    // A data set from a list, or one already open, is used as it is.
    if (DSEdit == &AdoqEdit && !AdoqEdit.isActive()) {
        // No list supplied rows: an empty data set over the table's columns.
        QList<data::Field> fields;
        for (const QString& c : Conn().columns(Conn().checkedTable(m_table)))
            fields << data::Field(c);
        AdoqEdit.setFields(fields);
        AdoqEdit.open();
    }
    // A new editor is made on each show. Its validate and afterPost hooks lead back to this
    // dialog's virtual Validate and AfterPost, and EditorCreated runs only after both are set.
    m_editor = std::make_unique<RecordEditor>(Conn(), *DSEdit, m_table, m_key);
    m_editor->validate = [this] { return Validate(); };
    m_editor->afterPost = [this] { AfterPost(); };
    EditorCreated();
    // The list goes quiet before the row is begun, so its controls do not follow the editing.
    quietList(true);
    begin(EditMode);
}

void TFrmBaseDataEdit::begin(int mode) {
    EditMode = mode;
    BeginRow(mode);
    // The row is begun before it is shown, so the controls show a proposed code too.
    ShowRow();
    updateNavigator();
}

void TFrmBaseDataEdit::BeginRow(int mode) {
    // Only mode 1 adds; for example, mode 2 or 0 begins an edit of the current row.
    m_editor->begin(mode == 1 ? RecordEditor::AddMode : RecordEditor::EditMode);
    if (mode == 1)
        ProposeCode();
}

void TFrmBaseDataEdit::ProposeCode() {
    // With AutoCode off, or an empty table, the key keeps whatever the editor gave the new row.
    if (!AutoCode)
        return;
    if (const std::optional<QString> code = ProposedCode(Conn(), m_table, m_key))
        DSEdit->setValue(m_key, *code);
}

bool TFrmBaseDataEdit::Save() {
    // The controls are written into the row first, because the editor saves the row and its
    // validate hook runs Validate on it.
    StoreControls();
    return m_editor->save();
}

bool TFrmBaseDataEdit::SaveAndAdd() {
    // Only a saved row makes room for the next one; a refused row stays for correction.
    if (!Save())
        return false;
    BeginRow(1);
    return true;
}

void TFrmBaseDataEdit::saveAdd() {
    if (!SaveAndAdd())
        return;
    // EditMode now reads 1, so the next show begins in add mode too.
    EditMode = 1;
    ShowRow();
    updateNavigator();
}

void TFrmBaseDataEdit::saveExit() {
    if (Save())
        accept();
}

void TFrmBaseDataEdit::navigate(void (data::DataSet::*step)()) {
    // A refused save leaves the dialog on the same row; after a move, the new row is begun in edit
    // mode.
    if (!Save())
        return;
    (DSEdit->*step)();
    begin(2);
}

void TFrmBaseDataEdit::updateNavigator() {
    const int row = DSEdit->currentRow();
    const bool adding = DSEdit->state() == data::DataSetState::Insert;
    BtFirst->setEnabled(row > 0 || adding);
    BtPrior->setEnabled(row > 0 || adding);
    // Next and Last need a row before the last. For example, with 3 records at row 2, 2 < 2 is
    // false, so both are off while First and Prior are on. On an empty set (row -1), everything is
    // off unless a row is being added.
    BtNext->setEnabled(row >= 0 && row < DSEdit->recordCount() - 1);
    BtLast->setEnabled(row >= 0 && row < DSEdit->recordCount() - 1);
}

void TFrmBaseDataEdit::done(int r) {
    // However the dialog closes, a row not saved is dropped.
    if (m_editor)
        m_editor->cancel();
    quietList(false);
    TFrmBaseD::done(r);
}

bool TFrmBaseDataEdit::arrowMovesFocus(QKeyEvent* e) {
    // Runs after FormKeyDown, which has pressed a focused button already. Focus moved by keys
    // is drawn as keyboard focus (a check box shows its frame).
    if (IsEnterKey(e) || e->key() == Qt::Key_Down) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        focusNextChild();
        return true;
    }
    if (e->key() == Qt::Key_Up) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        focusPreviousChild();
        return true;
    }
    return false;
}

bool TFrmBaseDataEdit::eventFilter(QObject* o, QEvent* e) {
    // Only key presses of widgets are handled; other objects and events go to the base.
    if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (FormKeyDown(ke) || arrowMovesFocus(ke))
            return true;
    }
    return TFrmBaseD::eventFilter(o, e);
}

void TFrmBaseDataEdit::keyPressEvent(QKeyEvent* e) {
    if (FormKeyDown(e) || arrowMovesFocus(e))
        return;
    TFrmBaseD::keyPressEvent(e);
}
