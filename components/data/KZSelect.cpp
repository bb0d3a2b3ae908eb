/*
 * Runs the pick list, a dialog that lists the rows of the bill structure stored under an input
 * type and hands one of them back. LoadConditions loads that structure through the system
 * connection and, when it has search conditions, shows them first for the user to fill in.
 * RunQuery turns the filled rows into a condition, opens the master SQL on the business connection
 * into TblSelect and lays the list out from the sections. Typing locates a row by the chosen find
 * field, and TakeRow passes the row to ResultField, TargetEdit or TargetGrid, which a caller sets
 * before the form loads its conditions. runPick shows the form modally, and RegisterPickList
 * connects it to the grid, edit and structure hooks.
 */
#include "components/data/KZSelect.h"

#include "components/controls/KZDBCtrls.h"
#include "components/controls/KZEdits.h"
#include "components/controls/KZIME.h"
#include "components/controls/KZImeLookup.h"
#include "components/controls/KZStdCtrls.h"
#include "components/data/KZADODB.h"
#include "components/data/KZDBGrid.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZGridTools.h"
#include "components/data/KZItemDialogs.h"
#include "components/data/KZRctStrGrid.h"
#include "platform/data/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/text/KZUtils.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Input types for which new items can be added (BtnAdd, F2) and picked rows added as bill lines
// (BtnAddRct, keypad plus).
const QString kAddTypes = QStringLiteral("BMaterial,BStock");

TKzButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* b = new TKzButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(QString::fromUtf8(caption));
    return b;
}

// Holds the saved pick-list positions, one section per input type, under the application's path.
QString iniFile() {
    return AppPath(QStringLiteral("ConnectSQL.ini"));
}

// A picked value goes into a field as typed text would: through its look-up when it has one.
void copyValue(data::DataSet& ds, const QString& field, const QVariant& value) {
    // Nothing happens when the target has no such field; a row not yet in edit is put into edit
    // first so that the value can be set.
    const int fi = ds.fieldIndex(field);
    if (fi < 0)
        return;
    if (!ds.isEditing())
        ds.edit();
    ds.setValue(fi, value);
    // The handler receives the field's text as the data set now shows it, not the raw value.
    const auto handler = ds.field(fi).onSetText;
    if (handler)
        handler(ds, ds.text(ds.field(fi).name));
}

// Columns of the condition grid: only FieldValue stays visible and editable, the caption and
// operator are shown read-only, and the rest are hidden but carried along for RunQuery and the
// value button.
const QList<data::Field> kConditionFields = {
    {QStringLiteral("FieldName"), QStringLiteral("字段")},
    {QStringLiteral("CFieldName"), QStringLiteral("字段名称")},
    {QStringLiteral("TableName"), QStringLiteral("表名称")},
    {QStringLiteral("LogicChar")},
    {QStringLiteral("FieldValue"), QStringLiteral("数据值")},
    {QStringLiteral("FieldType")},
    {QStringLiteral("InputType")},
    {QStringLiteral("OperateChar"), QStringLiteral("比较符")},
};
}  // namespace

// PickInputType is both the code under which the structure is loaded and the key of the stored
// window position.
TFrmSelect::TFrmSelect(const QString& inputType, QWidget* parent)
    : TFrmBase(parent), PickInputType(inputType) {
    setObjectName(QStringLiteral("FrmSelect"));
    setWindowTitle(QStringLiteral("请选择资料"));
    resize(560, 420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* PnlTool = new TKZPanel(this);
    PnlTool->setObjectName(QStringLiteral("PnlTool"));
    auto* tools = new QHBoxLayout(PnlTool);
    tools->setContentsMargins(2, 2, 2, 2);
    BtnAdd = button("BtnAdd", "增加", PnlTool);
    BtnAdd->setVisible(IsInCommaList(kAddTypes, inputType));
    BtnSave = button("BtnSave", "保存窗口", PnlTool);
    BtnSave->setToolTip(QStringLiteral("保存当前单据，快捷键[F5]"));
    BtnClose = button("BtnClose", "退出", PnlTool);
    tools->addWidget(BtnAdd);
    tools->addStretch(1);
    tools->addWidget(BtnSave);
    tools->addWidget(BtnClose);
    outer->addWidget(PnlTool);

    Notebook = new QStackedWidget(this);
    Notebook->setObjectName(QStringLiteral("Notebook"));
    outer->addWidget(Notebook, 1);

    PageFind = new QWidget(Notebook);
    PageFind->setObjectName(QStringLiteral("Find"));
    auto* find = new QVBoxLayout(PageFind);
    find->setContentsMargins(0, 0, 0, 0);
    auto* findBar = new QHBoxLayout;
    LblTip = new QLabel(QStringLiteral("提示:"), PageFind);
    LblTip->setObjectName(QStringLiteral("LblTip"));
    EdtFind = new TKZEdit(PageFind);
    EdtFind->setObjectName(QStringLiteral("EdtFind"));
    EdtFind->ImePadVisible = false;
    EdtFind->Button().setVisible(false);
    BtnFind = new QToolButton(PageFind);
    BtnFind->setObjectName(QStringLiteral("BtnFind"));
    BtnFind->setText(QStringLiteral("查找字段"));
    BtnFind->setPopupMode(QToolButton::InstantPopup);
    Menu = new QMenu(BtnFind);
    BtnFind->setMenu(Menu);
    findBar->addWidget(LblTip);
    findBar->addWidget(EdtFind, 1);
    findBar->addWidget(BtnFind);
    find->addLayout(findBar);
    TblSelect = new TKZADOQuery(this);
    DBGrid = new TKZDBGrid(PageFind);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                       dgRowSelect | dgConfirmDelete | dgCancelOnExit | dgSelectedBar);
    // The result list is never edited; whole rows are picked.
    DBGrid->setReadOnly(true);
    DBGrid->setDefaultRowHeight(20);
    DBGrid->setDataSource(TblSelect);
    find->addWidget(DBGrid, 1);
    auto* hot = new QHBoxLayout;
    PnlHot = new QLabel(PageFind);
    PnlHot->setObjectName(QStringLiteral("PnlHot"));
    BtnOk = button("BtnOk", "确定[Enter]", PageFind);
    BtnPre = button("BtnPre", "<<上一步[F12]", PageFind);
    BtnPre->setToolTip(QStringLiteral("设置条件"));
    BtnAddRct = button("BtnAddRct", "加入[+]", PageFind);
    for (TKzButton* b : {BtnAddRct, BtnOk})
        b->setToolTip(QStringLiteral("[+]键加入，[Enter]确定退出,[F6]切换条件"));
    BtnAddRct->hide();
    hot->addWidget(PnlHot, 1);
    hot->addWidget(BtnAddRct);
    hot->addWidget(BtnPre);
    hot->addWidget(BtnOk);
    find->addLayout(hot);
    Notebook->addWidget(PageFind);

    PageCondition = new QWidget(Notebook);
    PageCondition->setObjectName(QStringLiteral("Condition"));
    auto* cond = new QVBoxLayout(PageCondition);
    cond->setContentsMargins(0, 0, 0, 0);
    Conditions = new data::DataSet(this);
    Conditions->setFields(kConditionFields);
    for (const char* hidden : {"FieldName", "TableName", "LogicChar", "FieldType", "InputType"})
        Conditions->findField(QString::fromLatin1(hidden))->visible = false;
    for (const char* ro : {"CFieldName", "OperateChar"})
        Conditions->findField(QString::fromLatin1(ro))->readOnly = true;
    Conditions->open();
    dbgCondition = new TKZDBGrid(PageCondition);
    dbgCondition->setObjectName(QStringLiteral("dbgCondition"));
    dbgCondition->setDataSource(Conditions);
    // The ellipsis of a condition value opens the picker for that row's own input type.
    dbgCondition->onEditButtonClick = [this] { conditionValueButton(); };
    cond->addWidget(dbgCondition, 1);
    BtnNext = button("BtnNext", "下一步>>[F12]", PageCondition);
    auto* next = new QHBoxLayout;
    next->addStretch(1);
    next->addWidget(BtnNext);
    cond->addLayout(next);
    Notebook->addWidget(PageCondition);

    connect(BtnClose, &TKzButton::clicked, this, &QWidget::close);
    connect(BtnSave, &TKzButton::clicked, this, [this] { WindowPosition(1); });
    connect(BtnOk, &TKzButton::clicked, this, [this] { TakeRow(); });
    connect(BtnAddRct, &TKzButton::clicked, this, [this] { AddRowToBill(); });
    connect(BtnAdd, &TKzButton::clicked, this, [this] { AddItem(); });
    connect(DBGrid, &TKZCustomDBGrid::titleClick, this,
            [this](TKZColumn* c) { m_sort.click(DBGrid, *TblSelect, c); });
    // Saving the title layout stores column order and widths into the structure under
    // PickInputType and asks before hiding any column; without a system connection nothing is
    // saved.
    connect(DBGrid, &TKZCustomDBGrid::saveTitleClick, this, [this] {
        const ImeLookupSources& src = CurrentImeLookupSources();
        if (db::Connection* sys = src.system ? src.system() : nullptr)
            SaveGridLayout(DBGrid, MMTCondition, *sys, PickInputType, true);
    });
    connect(BtnPre, &TKzButton::clicked, this,
            [this] { Notebook->setCurrentWidget(PageCondition); });
    connect(BtnNext, &TKzButton::clicked, this, [this] { RunQuery(); });
    connect(EdtFind, &QLineEdit::textChanged, this, [this] { FindAsTyped(); });
    connect(DBGrid, &TKZCustomDBGrid::dblClick, this, [this] { TakeRow(); });
    connect(dbgCondition, &TKZCustomDBGrid::dblClick, this, [this] { RunQuery(); });
    // Keys pressed in the find edit and in both grids reach handleKey before those widgets handle
    // them.
    for (QWidget* w : {static_cast<QWidget*>(EdtFind), static_cast<QWidget*>(DBGrid),
                       static_cast<QWidget*>(dbgCondition)})
        w->installEventFilter(this);
}

void TFrmSelect::InitForm() {
    LoadConditions();
}

void TFrmSelect::LoadConditions() {
    // BtnAddRct appears only when picking for a grid whose current column is ItemCode and whose
    // type is one of kAddTypes.
    TKZColumn* current = TargetGrid ? TargetGrid->currentColumn() : nullptr;
    BtnAddRct->setVisible(current && IsInCommaList(kAddTypes, PickInputType) &&
                          current->fieldName().compare(u"ItemCode", Qt::CaseInsensitive) == 0);
    const ImeLookupSources& src = CurrentImeLookupSources();
    db::Connection* sys = src.system ? src.system() : nullptr;
    // Without a system connection the structure keeps whatever it held. An unknown code leaves it
    // empty, so no conditions are shown and the query runs at once.
    if (sys)
        MMTCondition.LoadRctStr(*sys, PickInputType);
    Conditions->clearRows();
    for (const TFindsection& s : std::as_const(MMTCondition.FindSections)) {
        Conditions->append();
        Conditions->setValue(QStringLiteral("FieldName"), s.FieldName);
        Conditions->setValue(QStringLiteral("CFieldName"), CopyText(s.CFieldName));
        Conditions->setValue(QStringLiteral("TableName"), s.TableName);
        Conditions->setValue(QStringLiteral("FieldValue"), s.FieldValue);
        Conditions->setValue(QStringLiteral("LogicChar"), CopyText(s.logicChar));
        Conditions->setValue(QStringLiteral("OperateChar"), CopyText(s.OperateChar));
        Conditions->setValue(QStringLiteral("InputType"), s.InPutType);
        Conditions->setValue(QStringLiteral("FieldType"), s.FieldType);
        Conditions->post();
    }
    // With conditions, the dialog opens on the condition page with the value column selected;
    // without them BtnPre is hidden, since there is no page to go back to.
    if (Conditions->recordCount() > 0) {
        Conditions->first();
        BtnPre->show();
        Notebook->setCurrentWidget(PageCondition);
        dbgCondition->setFocus();
        if (TKZColumn* c = dbgCondition->columnByFieldName(QStringLiteral("FieldValue")))
            dbgCondition->setSelectedIndex(c->index());
    } else {
        BtnPre->hide();
        RunQuery();
    }
}

void TFrmSelect::RunQuery() {
    // A value still being typed is posted so that it becomes part of the condition.
    if (Conditions->isEditing())
        Conditions->post();
    // Only name, table, value, type and operator go into the condition; BuildCondition skips rows
    // without a value, so a row left empty adds nothing.
    QList<TFindsection> rows;
    for (int r = 0; r < Conditions->recordCount(); ++r) {
        TFindsection s;
        s.FieldName = Conditions->valueAt(r, QStringLiteral("FieldName")).toString();
        s.TableName = Conditions->valueAt(r, QStringLiteral("TableName")).toString();
        s.FieldValue = Conditions->valueAt(r, QStringLiteral("FieldValue")).toString();
        s.FieldType = Conditions->valueAt(r, QStringLiteral("FieldType")).toString();
        s.OperateChar = Conditions->valueAt(r, QStringLiteral("OperateChar")).toString();
        rows << s;
    }
    const ImeLookupSources& src = CurrentImeLookupSources();
    db::Connection* business = src.business ? src.business() : nullptr;
    // A database error is shown and the find page still opens; without a business connection the
    // list is left as it was.
    if (business) {
        try {
            MMTCondition.OpenMstQuery(*business, BuildCondition(rows), *TblSelect);
        } catch (const db::DbError& e) {
            ui::error(QString(), e.message());
        }
    }
    // The old sort is cleared because the list has been reopened.
    m_sort.clear(DBGrid);
    Notebook->setCurrentWidget(PageFind);
    BuildFindColumns();
    EdtFind->setFocus();
}

void TFrmSelect::BuildFindColumns() {
    DBGrid->setDataSource(TblSelect);
    Menu->clear();
    BuildGridColumns(DBGrid, MMTCondition.MstSections);
    // The find-field menu offers only visible text columns that have a field; each entry selects
    // its column again by caption.
    for (int i = 0; i < DBGrid->columns()->count(); ++i) {
        const TKZColumn* c = DBGrid->columns()->item(i);
        const data::Field* f = c->field();
        if (!c->visible() || !f || f->type != QMetaType::QString)
            continue;
        const QString caption = c->title()->caption();
        Menu->addAction(caption, this, [this, caption] { ChooseFindField(caption); });
    }
}

void TFrmSelect::ChooseFindField(const QString& caption) {
    TKZColumn* c = DBGrid->columnByTitleCaption(caption);
    if (!c || !c->field())
        return;
    // Sorting by the find field keeps the rows in the order that typed text is located in.
    FindField = c->field()->name;
    LblTip->setText(caption + QStringLiteral("输入:"));
    LblTip->setMinimumWidth(LblTip->sizeHint().width());
    TblSelect->sort(FindField);
}

void TFrmSelect::FindAsTyped() {
    const QString text = EdtFind->text().trimmed();
    // Clearing the text returns the list to its first row.
    if (text.isEmpty()) {
        TblSelect->first();
        return;
    }
    // With no find field chosen yet, the first menu entry is chosen; with no text columns nothing
    // is located.
    if (FindField.isEmpty()) {
        if (Menu->actions().isEmpty())
            return;
        Menu->actions().first()->trigger();
    }
    QPalette pal = EdtFind->palette();
    // A match keeps the text black and shows the found value in brackets in PnlHot; no match turns
    // the text blue and clears PnlHot.
    if (TblSelect->locate(FindField, {text}, data::LocateOptions{true, true})) {
        pal.setColor(QPalette::Text, Qt::black);
        PnlHot->setText(u'[' + TblSelect->text(FindField) + u']');
    } else {
        pal.setColor(QPalette::Text, Qt::blue);
        PnlHot->clear();
    }
    EdtFind->setPalette(pal);
}

void TFrmSelect::ChooseInputModeField() {
    // The input mode's column is used when the mode names one, otherwise the first text column of
    // the menu; a column the list does not have changes nothing.
    const QString column = InputModeColumn(InputMode());
    if (column.isEmpty()) {
        if (!Menu->actions().isEmpty())
            Menu->actions().first()->trigger();
        return;
    }
    const data::Field* f = TblSelect->findField(column);
    if (!f)
        return;
    FindField = f->name;
    LblTip->setText(InputModeName(InputMode()) + QStringLiteral("输入:"));
    LblTip->setMinimumWidth(LblTip->sizeHint().width());
    TblSelect->sort(f->name);
}

void TFrmSelect::WindowPosition(int mode) {
    // Mode 1 stores the current geometry, and any other mode restores it, with the current
    // geometry filling in whatever the file lacks. WindowRect puts top before left, so y() goes
    // first.
    if (mode == 1) {
        SaveWindowPosition(iniFile(), PickInputType, {y(), x(), width(), height()});
        return;
    }
    const WindowRect r =
        LoadWindowPosition(iniFile(), PickInputType, {y(), x(), width(), height()});
    setGeometry(r.left, r.top, r.width, r.height);
}

void TFrmSelect::TakeRow() {
    // Only the list page takes a row. An empty list closes without accepting, so nothing is handed
    // over.
    if (Notebook->currentWidget() != PageFind)
        return;
    if (TblSelect->isEmpty()) {
        close();
        return;
    }
    // copyInto skips a target field that the list does not have.
    auto copyInto = [this](data::DataSet* ds, const QString& field) {
        if (!ds || field.isEmpty() || TblSelect->fieldIndex(field) < 0)
            return;
        copyValue(*ds, field, TblSelect->value(field));
        // Workers are taken by name.
        if (PickInputType.compare(QStringLiteral("BWorker"), Qt::CaseInsensitive) == 0 &&
            TblSelect->fieldIndex(QStringLiteral("Name")) >= 0)
            copyValue(*ds, field, TblSelect->value(QStringLiteral("Name")));
    };
    // In ResultField mode only text is returned; when the list lacks that field, ResultValue is
    // left unchanged.
    if (!ResultField.isEmpty()) {
        if (TblSelect->fieldIndex(ResultField) >= 0)
            ResultValue = TblSelect->text(ResultField);
        accept();
        return;
    }
    // An edit target takes precedence over a grid target.
    if (TargetEdit) {
        copyInto(TargetEdit->dataSource(), TargetEdit->dataField());
    } else if (TargetGrid) {
        TKZColumn* c = TargetGrid->currentColumn();
        data::DataSet* ds = TargetGrid->dataSource();
        copyInto(ds, c ? c->fieldName() : QString());
        // For stock picks StockIndex is copied directly, without passing through its look-up
        // handler.
        if (ds && PickInputType.compare(QStringLiteral("BStock"), Qt::CaseInsensitive) == 0 &&
            ds->fieldIndex(QStringLiteral("StockIndex")) >= 0 &&
            TblSelect->fieldIndex(QStringLiteral("StockIndex")) >= 0)
            ds->setValue(QStringLiteral("StockIndex"),
                         TblSelect->value(QStringLiteral("StockIndex")));
    }
    accept();
}

void TFrmSelect::AddRowToBill() {
    // Unlike TakeRow, this keeps the dialog open, so several rows can be added one after another.
    if (Notebook->currentWidget() != PageFind || !TargetGrid || TblSelect->isEmpty())
        return;
    data::DataSet* ds = TargetGrid->dataSource();
    TKZColumn* c = TargetGrid->currentColumn();
    if (!ds || !c || TblSelect->fieldIndex(c->fieldName()) < 0)
        return;
    // A new row is appended only when the target is not already in edit; a row being edited
    // receives the values instead.
    if (!ds->isEditing())
        ds->append();
    copyValue(*ds, c->fieldName(), TblSelect->value(c->fieldName()));
    if (ds->fieldIndex(QStringLiteral("Location")) >= 0 &&
        TblSelect->fieldIndex(QStringLiteral("Location")) >= 0)
        copyValue(*ds, QStringLiteral("Location"), TblSelect->value(QStringLiteral("Location")));
    // The target's Costprice takes the list's CostPrice; the two names differ only in case.
    if (ds->fieldIndex(QStringLiteral("Costprice")) >= 0 &&
        TblSelect->fieldIndex(QStringLiteral("CostPrice")) >= 0)
        copyValue(*ds, QStringLiteral("Costprice"), TblSelect->value(QStringLiteral("CostPrice")));
    if (ds->fieldIndex(QStringLiteral("StockIndex")) >= 0 &&
        TblSelect->fieldIndex(QStringLiteral("StockIndex")) >= 0)
        ds->setValue(QStringLiteral("StockIndex"), TblSelect->value(QStringLiteral("StockIndex")));
    ShowAddItemRct(TargetGrid);
}

void TFrmSelect::AddItem() {
    // Nothing happens for types outside kAddTypes; the F2 key relies on this check.
    if (IsInCommaList(kAddTypes, PickInputType))
        ShowNewMaterial(nullptr, QString(), QString(), QString());
}

void TFrmSelect::conditionValueButton() {
    // Works on the current condition row; a row without an input type has no picker.
    const QString type = Conditions->text(QStringLiteral("InputType"));
    if (type.isEmpty())
        return;
    const QString field = Conditions->text(QStringLiteral("FieldName"));
    // BPYWB values come from the IME pad keyed by 'I' plus the field name; any other type opens a
    // nested pick list that returns that row's field. An empty result leaves the value as it was.
    const QString value = type.compare(QStringLiteral("BPYWB"), Qt::CaseInsensitive) == 0
                              ? ShowIME(u'I' + field, field, QString())
                              : SelectByInputType(field, type);
    if (value.isEmpty())
        return;
    if (!Conditions->isEditing())
        Conditions->edit();
    Conditions->setValue(QStringLiteral("FieldValue"), value);
}

// Keys that handleKey uses are consumed; the rest go on to the watched widget.
bool TFrmSelect::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(e)))
        return true;
    return TFrmBase::eventFilter(watched, e);
}

void TFrmSelect::keyPressEvent(QKeyEvent* e) {
    if (!handleKey(e))
        TFrmBase::keyPressEvent(e);
}

// True means the key was used and must not reach the widget.
bool TFrmSelect::handleKey(QKeyEvent* e) {
    const bool onFind = Notebook->currentWidget() == PageFind;
    switch (e->key()) {
        case Qt::Key_Plus:
            // The keypad's plus adds the row as a bill line; it is not typed.
            if (!(e->modifiers() & Qt::KeypadModifier) || !BtnAddRct->isVisible())
                return false;
            // On the condition page the keypad plus is still consumed, but it adds nothing.
            if (onFind)
                AddRowToBill();
            return true;
        case Qt::Key_F2:
            AddItem();
            return true;
        // F6 steps the input mode and moves the find field to that mode's column.
        case Qt::Key_F6:
            CycleInputMode();
            ChooseInputModeField();
            return true;
        case Qt::Key_F10:
            EdtFind->setFocus(Qt::ShortcutFocusReason);
            return true;
        case Qt::Key_F12:
            // F12 switches between the pages; leaving the condition page runs the query.
            if (onFind)
                Notebook->setCurrentWidget(PageCondition);
            else
                RunQuery();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (onFind) {
                TakeRow();
                return true;
            }
            // The last value of the conditions runs the query.
            if (Conditions->currentRow() == Conditions->recordCount() - 1) {
                RunQuery();
                return true;
            }
            // Enter on any other condition row is left to the grid.
            return false;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Moving in the list while typing.
            if (onFind && e->modifiers() == Qt::NoModifier && EdtFind->hasFocus()) {
                e->key() == Qt::Key_Up ? TblSelect->prior() : TblSelect->next();
                return true;
            }
            return false;
        default:
            return false;
    }
}

namespace {
// Shows the pick list modally; it frees itself when it closes.
template <class Setup>
QString runPick(const QString& inputType, Setup setup) {
    // The form is created on the heap because it deletes itself when it closes.
    auto* frm = new TFrmSelect(inputType);
    frm->setAttribute(Qt::WA_DeleteOnClose);
    setup(*frm);
    // The stored position is restored before the form is shown.
    frm->WindowPosition(0);
    // The guard covers the case where the form was deleted while it ran; the value is then empty.
    QPointer<TFrmSelect> guard(frm);
    ui::DialogRunner::instance().exec(frm);
    QString value;
    if (guard) {
        value = guard->ResultValue;
        // Closing after the value has been read deletes the form.
        guard->close();
    }
    return value;
}

// An empty input type means no structure has been set up; the user is told and nothing opens.
bool checkInputType(const QString& inputType) {
    if (!inputType.isEmpty())
        return true;
    ui::information(QString(), QStringLiteral("请先设置数据浏览结构!!"));
    return false;
}
}  // namespace

// Returns the text of resultField in the picked row, or an empty string when nothing was picked.
QString SelectByInputType(const QString& resultField, const QString& inputType) {
    return runPick(inputType, [&](TFrmSelect& f) { f.ResultField = resultField; });
}

void ShowLookupForGrid(TKZCustomDBGrid* grid) {
    TKZColumn* c = grid ? grid->currentColumn() : nullptr;
    if (!c)
        return;
    // A column without an input type falls back to DefaultGridLookup.
    if (c->inputType().isEmpty()) {
        DefaultGridLookup(grid);
        return;
    }
    runPick(c->inputType(), [&](TFrmSelect& f) { f.TargetGrid = grid; });
}

void ShowLookupForEdit(TKZDBEDIT* edit) {
    if (!edit || !checkInputType(edit->InPutType))
        return;
    // BPYWB edits use the IME pad instead of the list; an empty result writes nothing.
    if (edit->InPutType.compare(QStringLiteral("BPYWB"), Qt::CaseInsensitive) == 0) {
        const QString v = ShowIME(u'I' + edit->dataField(), edit->dataField(), QString());
        if (!v.isEmpty())
            edit->writeText(v);
        return;
    }
    runPick(edit->InPutType, [&](TFrmSelect& f) { f.TargetEdit = edit; });
}

// Installs the pick list behind select-by-type calls, the grid and edit look-up buttons, and typed
// item codes that match nothing.
void RegisterPickList() {
    SetSelectByInputTypeHook(
        [](const QString& field, const QString& type) { return SelectByInputType(field, type); });
    TKZCustomDBGrid::lookupHandler() = ShowLookupForGrid;
    TKZRctStr::pickItemByNameHook() = [](data::DataSet& ds, const QString& field,
                                         const QString& text) { PickItemByName(text, ds, field); };
    TKZDBEDIT::lookupHandler() = ShowLookupForEdit;
}
