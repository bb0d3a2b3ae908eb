/*
 * Gives master-data edit dialogs a shared form and routes each row through a MasterRecord.
 * BeginRow creates the record lazily from the editor, then starts a new row or edits the current
 * one. Save stores the boxes into the row, lets the subclass prepare derived fields, and asks the
 * record to save. EditCodeExit runs the record's code check when the user leaves the code box.
 * RunEditDialog sets the mode and rows, runs the dialog modally, and can restore the list's
 * position afterwards.
 */
#include "masterdata/windows/MasterEditBase.h"

#include "base/Function.h"
#include "platform/data/DataSet.h"
#include "platform/windows/DialogRunner.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

MasterEditBase::MasterEditBase(const QString& table, const QString& caption, QWidget* parent,
                               const QString& keyColumn)
    : TFrmBaseDataEdit(table, parent, keyColumn) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(Panel1);
    Group = new QGroupBox(QStringLiteral("基本信息"), Panel1);
    Group->setObjectName(QStringLiteral("GroupBox1"));
    m_form = new QFormLayout(Group);
    layout->addWidget(Group);
}

MasterEditBase::~MasterEditBase() = default;

QLineEdit* MasterEditBase::AddLine(const QString& label, const QString& name,
                                   const QString& field) {
    auto* e = new QLineEdit(Group);
    e->setObjectName(name);
    m_form->addRow(label, e);
    Bind(e, field);
    return e;
}

QLineEdit* MasterEditBase::AddCode(const QString& label) {
    EditCode = AddLine(label, QStringLiteral("EditCode"), QStringLiteral("Id"));
    connect(EditCode, &QLineEdit::editingFinished, this, &MasterEditBase::EditCodeExit);
    return EditCode;
}

QString MasterEditBase::OldCode() const {
    return m_record ? m_record->oldCode() : QString();
}

void MasterEditBase::BeginRow(int mode) {
    // The record takes over the editor's hooks once the editor exists (the dialog is shown).
    if (!m_record)
        m_record = MakeRecord(Editor());
    // Mode 1 starts a new row and copies the previous one when ChkCopy exists and is ticked. Any
    // other mode edits the current row.
    if (mode == 1)
        m_record->beginNext(AutoCode, ChkCopy && ChkCopy->isChecked());
    else
        m_record->begin(RecordEditor::EditMode);
    if (EditCode)
        EditCode->setReadOnly(CodeFixedOnEdit && mode == 2);
    focusFirst();
}

void MasterEditBase::focusFirst() {
    if (!EditCode)
        return;
    QWidget* w = EditCode;
    // A fixed name leaves the focus to the next box that takes it.
    if (EditCode->isReadOnly()) {
        // Walks the focus chain to the first enabled, visible widget that takes Tab focus. If the
        // walk comes back to the code box, the focus stays there.
        do
            w = w->nextInFocusChain();
        while (w != EditCode &&
               !((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)));
    }
    w->setFocus();
}

bool MasterEditBase::Save() {
    // The order matters: the boxes go into the row first, then PrepareRow derives fields from
    // them, and only then does the record check and save.
    StoreControls();
    PrepareRow();
    if (m_record->save())
        return true;
    // A refusal may have emptied or restored the code.
    ShowRow();
    focusFirst();
    return false;
}

void MasterEditBase::EditCodeExit() {
    // Focus also leaves the box while the dialog closes, after its row was saved or dropped.
    if (!m_record || !EditCode || EditCode->isReadOnly() || !DSEdit->isEditing())
        return;
    // The typed code goes into the row before the check. If checkCode refuses it, the box shows
    // the Id the row holds afterwards.
    DSEdit->setValue(QStringLiteral("Id"), EditCode->text());
    if (!m_record->checkCode())
        EditCode->setText(DSEdit->text(QStringLiteral("Id")));
}

void RunEditDialog(MasterEditBase& dialog, data::DataSet* rows, int mode, bool autoCode,
                   bool keepRow) {
    dialog.EditMode = mode;
    dialog.AutoCode = autoCode;
    if (rows)
        dialog.DSEdit = rows;
    // The position is restored only for a non-empty list with keepRow set, and only if the
    // bookmark still points at a row after the dialog closes.
    const bool back = keepRow && rows && !rows->isEmpty();
    const data::DataSet::Bookmark mark = back ? rows->bookmark() : 0;
    ui::DialogRunner::instance().exec(&dialog);
    if (back && rows->bookmarkValid(mark))
        rows->gotoBookmark(mark);
}

void HideToolButton(QToolButton* button) {
    auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
    // A button that is not on a tool bar gives an empty action list, so nothing is hidden.
    for (QAction* a : bar ? bar->actions() : QList<QAction*>())
        if (bar->widgetForAction(a) == button)
            a->setVisible(false);
}
