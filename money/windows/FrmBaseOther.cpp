/*
 * The logic shared by the fee, other-income and other-expense windows. The constructor ties the
 * header edits to the bill's header and the grid to its lines, and hooks the lines' signals so the
 * footer total follows every change. Keys typed in the grid go to gridKey, which hands Enter to
 * enterKey. On the item column, enterKey resolves the typed text through takeTypedItem, falling
 * back to the pickers, then moves on to the summary, the amount and the next line. New lines come
 * only through AppendLine, which lets the bill refuse one, and a focus watch drops a line without
 * an item once the focus leaves the grid.
 */
#include "money/windows/FrmBaseOther.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/MyEdit.h"
#include "masterdata/windows/CodePickers.h"
#include "masterdata/windows/FrmCodeListData.h"
#include "money/MoneyHeaderQuery.h"
#include "platform/text/NumberFormat.h"
#include "platform/windows/DialogRunner.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <algorithm>

namespace {
// Field names of the lines dataset; grid column names are compared with them case-insensitively.
const QString kFareId = QStringLiteral("FareId");
const QString kBrief = QStringLiteral("Brief");
const QString kItemSum = QStringLiteral("ItemSum");
}  // namespace

// Goes through the private constructor so that one OtherBill is both handed to the base, which
// owns it through the unique_ptr, and kept here as m_other.
TFrmBaseOther::TFrmBaseOther(const money::OtherKind& kind, Texts texts, QWidget* parent)
    : TFrmBaseOther(new money::OtherBill(kind), std::move(texts), parent) {}

TFrmBaseOther::TFrmBaseOther(money::OtherBill* bill, Texts texts, QWidget* parent)
    : TMDIBaseMoney(std::unique_ptr<money::MoneyBill>(bill), texts.caption, parent),
      m_other(*bill),
      m_texts(std::move(texts)) {
    // An empty filter makes PickItem open the fee-item picker; any other value opens the
    // other-type picker restricted to that type.
    ItemTypeFilter = m_other.kind().itemFilter;
    DetailTable = m_other.kind().detailTable;
    ReportClass = m_other.reportClass();
    money::OtherHeader& h = m_other.header;
    // Each Fields call ties an edit to the named member of m_other.header.
    DateTime = Fields.Date(FieldAt("DateTime", QStringLiteral("日    期:"), 0, 1), h.date);
    EditOriginal = Fields.Text(
        FieldAt("EditOriginal", QStringLiteral("票    号:"), 0, 2).Length(15), h.originalNo);
    EditFareSum = Fields.Number(FieldAt("EditFareSum", m_texts.totalLabel, 1, 0),
                                NumberKind::Amount, h.total);
    // The lookup keeps the code in clerkCode and the shown name in clerkName, which the bill
    // writes into the journal rows.
    EditClerk = Fields.Lookup(
        FieldAt("EditClerk", QStringLiteral("经办人:"), 1, 1), QStringLiteral("Operationer"),
        CodePicker(QStringLiteral("Operationer"), this), h.clerkCode, &h.clerkName);
    EditAccount = Fields.Code(FieldAt("EditAccount", m_texts.accountLabel, 1, 2).Length(30),
                              AccountCode(this), h.account);
    EditRemarks = Fields.Text(
        FieldAt("EditRemarks", QStringLiteral("备    注:"), 2, 0).Span(5).Length(200), h.remarks);

    // Panel4 must already carry a horizontal layout, because the static_cast does not check it.
    auto* footer = static_cast<QHBoxLayout*>(Panel4->layout());
    Edit2 = new QLineEdit(Panel4);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setFocusPolicy(Qt::NoFocus);
    Edit2->setAlignment(Qt::AlignRight);
    Edit2->setMaximumWidth(120);
    footer->addStretch();
    footer->addWidget(new QLabel(QStringLiteral("金额合计:"), Panel4));
    footer->addWidget(Edit2);

    // The add action is placed before the delete action in the line menu.
    NAddLine = new QAction(QStringLiteral("新增明细(F4)"), LineMenu);
    LineMenu->insertAction(NDeleteLine, NAddLine);
    connect(NAddLine, &QAction::triggered, this, [this] { AppendLine(); });

    data::DataSet& lines = m_other.lines();
    DBGrid1->setDataSource(&lines);
    // The key is passed by reference, and gridKey sets it to 0 when it has consumed it.
    DBGrid1->onKeyDown = [this](int& key, Qt::KeyboardModifiers mods) { gridKey(key, mods); };
    // The ellipsis button, given by ColumnMade to the item and summary columns only, opens that
    // column's picker preset with the current line's text. A read-only grid or any other column
    // does nothing.
    DBGrid1->onEditButtonClick = [this] {
        const TKZColumn* c = DBGrid1->currentColumn();
        if (!c || DBGrid1->readOnly())
            return;
        if (c->fieldName().compare(kFareId, Qt::CaseInsensitive) == 0)
            PickItem(m_other.lines().text(kFareId));
        else if (c->fieldName().compare(kBrief, Qt::CaseInsensitive) == 0)
            PickBrief(m_other.lines().text(kBrief));
    };
    // A double click acts like the ellipsis button.
    connect(DBGrid1, &TKZDBGrid::dblClick, this, [this] { DBGrid1->onEditButtonClick(); });
    // The setValue below raises valueChanged once more, but with 0 rather than null, so it ends
    // there. For example, clearing 12.50 gives null, then 0, and the second pass only refreshes
    // the total.
    connect(&lines, &data::DataSet::valueChanged, this, [this](int row, int column) {
        data::DataSet& l = m_other.lines();
        // An emptied amount is 0.
        if (l.field(column).name == kItemSum && row == l.currentRow() && l.value(kItemSum).isNull())
            l.setValue(kItemSum, 0.0);
        RefreshTotals();
    });
    // A line left without an item is dropped when the focus leaves the grid for another field
    // of this window (a picker the grid opens is another window). Hiding the cell editor may
    // pass the focus on for a moment, so the focus is looked at once events have settled.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        // Only a focus change away from the grid or one of its children counts. The check itself
        // is queued to run once pending events have been handled.
        if (old && (old == DBGrid1 || DBGrid1->isAncestorOf(old)))
            QTimer::singleShot(0, this, [this] { dropLineWithoutItem(); });
    });
    // A reset, delete or post can change the sum without raising valueChanged, so each of them
    // also refreshes the footer.
    for (auto signal :
         {&data::DataSet::rowsReset, &data::DataSet::afterDelete, &data::DataSet::afterPost})
        connect(&lines, signal, this, [this] { RefreshTotals(); });
}

// The watch is connected to the application object, so it is broken here, before the base classes
// are torn down.
TFrmBaseOther::~TFrmBaseOther() {
    disconnect(m_focusWatch);
}

// The line stays when the focus is still in the grid, has gone nowhere, or is in another window
// such as a picker. It also stays when the grid is read-only. Otherwise the cell edit is written
// and posted first, so a blank FareId really is blank, and then the current line is removed.
void TFrmBaseOther::dropLineWithoutItem() {
    QWidget* now = QApplication::focusWidget();
    if (!now || now == DBGrid1 || DBGrid1->isAncestorOf(now) || now->window() != window() ||
        DBGrid1->readOnly())
        return;
    data::DataSet& l = m_other.lines();
    DBGrid1->updateData();
    if (l.isEditing())
        l.post();
    if (l.currentRow() >= 0 && !lineHasItem())
        l.remove();
}

// Called for each grid column as it is built.
void TFrmBaseOther::ColumnMade(TKZColumn* c) {
    if (c->fieldName().compare(kFareId, Qt::CaseInsensitive) == 0 ||
        c->fieldName().compare(kBrief, Qt::CaseInsensitive) == 0)
        c->setButtonStyle(cbsEllipsis);
}

// The footer shows the sum of the lines, with the login's SumDeci decimals.
void TFrmBaseOther::RefreshTotals() {
    Edit2->setText(text::fixed(m_other.linesTotal(), Login().SumDeci));
}

// Rebuilt at each print: the header query comes from the kind's master table for the current bill
// number, and the lines query comes from the bill.
void TFrmBaseOther::BuildPrintSql() {
    ReportClass = m_other.reportClass();
    MasterPrint = money::moneyHeaderQuery(m_other.kind().masterTable).print(m_other.billNo());
    DetailPrint = m_other.linesPrint();
}

// Leaving the header of a bill with no lines creates the first line, so the focus can land on its
// item column.
void TFrmBaseOther::LeaveHeader() {
    if (m_other.lines().isEmpty())
        AppendLine();
    FocusColumn(kFareId);
}

// A line that holds only spaces in FareId counts as having no item.
bool TFrmBaseOther::lineHasItem() const {
    const data::DataSet& l = m_other.lines();
    return l.currentRow() >= 0 && !l.text(kFareId).trimmed().isEmpty();
}

// updateData runs first so that the text being typed reaches the dataset before the bill checks
// the current line. A refusal is shown by ShowOutcome and yields false.
bool TFrmBaseOther::AppendLine() {
    if (DBGrid1->readOnly())
        return false;
    DBGrid1->updateData();
    if (!ShowOutcome(m_other.appendLine()))
        return false;
    FocusColumn(kFareId);
    return true;
}

// An accepted picker with an empty SelectedId counts as nothing chosen. An empty grid gets a line,
// so picking also works before any line exists, and a still-empty amount becomes 0.
bool TFrmBaseOther::PickItem(const QString& preset) {
    if (DBGrid1->readOnly())
        return false;
    std::unique_ptr<TFrmFindCode> picker;
    if (ItemTypeFilter.isEmpty()) {
        picker = std::make_unique<TFrmFindFare>(this);
    } else {
        auto types = std::make_unique<TFrmFindOtherType>(this);
        types->TypeFilter = ItemTypeFilter;
        picker = std::move(types);
    }
    picker->SelectedId = preset;
    if (ui::DialogRunner::instance().exec(picker.get()) != QDialog::Accepted ||
        picker->SelectedId.isEmpty())
        return false;
    data::DataSet& l = m_other.lines();
    if (l.isEmpty())
        l.append();
    l.setValue(kFareId, picker->SelectedId);
    if (l.value(kItemSum).isNull())
        l.setValue(kItemSum, 0.0);
    l.post();
    FocusColumn(kBrief);
    return true;
}

// Needs an existing line. After a choice the focus goes on to the amount.
bool TFrmBaseOther::PickBrief(const QString& preset) {
    if (DBGrid1->readOnly() || m_other.lines().isEmpty())
        return false;
    TFrmFindBrief picker(this);
    picker.SelectedId = preset;
    if (ui::DialogRunner::instance().exec(&picker) != QDialog::Accepted ||
        picker.SelectedId.isEmpty())
        return false;
    data::DataSet& l = m_other.lines();
    l.setValue(kBrief, picker.SelectedId);
    l.post();
    FocusColumn(kItemSum);
    return true;
}

// A visible, modified cell editor wins: its text is taken, and the editor is marked unmodified and
// hidden so it cannot write over the value set here. Otherwise the stored FareId is read again. An
// empty text opens the picker with no preset.
bool TFrmBaseOther::takeTypedItem() {
    TKZDBGridInplaceEdit* editor = DBGrid1->inplaceEditor();
    QString typed;
    if (editor->isVisible() && editor->isModified()) {
        typed = editor->text().trimmed();
        editor->setModified(false);
        DBGrid1->hideEditor();
    } else {
        typed = m_other.lines().text(kFareId).trimmed();
    }
    if (typed.isEmpty())
        return PickItem(QString());
    data::DataSet& l = m_other.lines();
    const QStringList items = m_other.itemsTyped(typed);
    if (items.size() == 1) {
        l.setValue(kFareId, items.first());
        if (l.value(kItemSum).isNull())
            l.setValue(kItemSum, 0.0);
        l.post();
        return true;
    }
    if (items.isEmpty()) {
        // A text naming no item is no item: said, and the line waits for one.
        l.setValue(kFareId, QVariant());
        l.post();
        ShowInfo(m_other.noItemText(typed));
        FocusColumn(kFareId);
        return false;
    }
    // Several: the picker, searching the text where every one starts with it (it searches the
    // starts), else listing every item.
    const bool startAlike = std::all_of(items.begin(), items.end(), [&typed](const QString& item) {
        return item.startsWith(typed, Qt::CaseInsensitive);
    });
    if (PickItem(startAlike ? typed : QString()))
        return true;
    // Nothing chosen: the line keeps no item.
    l.setValue(kFareId, QVariant());
    l.post();
    FocusColumn(kFareId);
    return false;
}

// LinesEntryKey gets the bill length and callbacks for the filled test, appending and Enter; when
// it returns true the key was handled there.
void TFrmBaseOther::gridKey(int& key, Qt::KeyboardModifiers mods) {
    if (DBGrid1->readOnly())
        return;
    const TKZColumn* c = DBGrid1->currentColumn();
    const QString field = c ? c->fieldName() : QString();
    data::DataSet& lines = m_other.lines();
    if (LinesEntryKey(key, mods,
                      {.billLength = money::OtherBill::billLength(),
                       .filled = [this] { return lineHasItem(); },
                       .append = [this] { AppendLine(); },
                       .enter = [this] { enterKey(); }}))
        return;
    switch (key) {
        // F4 is always consumed, but a line is added only after the current one has an item.
        case Qt::Key_F4:
            key = 0;
            if (lineHasItem())
                AppendLine();
            return;
        // On any other column the key is passed through, so "+" can still be typed into the
        // amount. The preset comes from the open editor if one is shown, else from the stored
        // value, and the editor is hidden before the picker opens.
        case Qt::Key_F5:
        case Qt::Key_Plus: {
            const bool item = field.compare(kFareId, Qt::CaseInsensitive) == 0;
            const bool brief = field.compare(kBrief, Qt::CaseInsensitive) == 0;
            if (!item && !brief)
                return;
            key = 0;
            const QString preset =
                DBGrid1->editorShown() ? DBGrid1->inplaceEditor()->text() : lines.text(field);
            DBGrid1->hideEditor();
            if (item)
                PickItem(preset);
            else
                PickBrief(preset);
            return;
        }
        default:
            return;
    }
}

// On the item column the typed text is resolved before anything moves. On other columns a failed
// cell write keeps the focus where it is.
void TFrmBaseOther::enterKey() {
    data::DataSet& lines = m_other.lines();
    if (lines.isEmpty()) {
        AppendLine();
        return;
    }
    const TKZColumn* c = DBGrid1->currentColumn();
    const QString field = c ? c->fieldName() : QString();
    if (field.compare(kFareId, Qt::CaseInsensitive) == 0) {
        if (takeTypedItem() && lineHasItem())
            FocusColumn(kBrief);
        return;
    }
    if (!DBGrid1->updateData())
        return;
    const int next = NextVisibleColumn();
    if (next >= 0) {
        DBGrid1->setSelectedIndex(next);
        return;
    }
    // The line is finished.
    if (!lineHasItem()) {
        FocusColumn(kFareId);
        return;
    }
    if (lines.isEditing())
        lines.post();
    // With 3 lines and row 1 current, Enter moves to row 2. On row 2, the last, it appends a new
    // line instead, which the bill length may refuse.
    if (lines.currentRow() < lines.recordCount() - 1) {
        lines.next();
        FocusColumn(kFareId);
    } else {
        AppendLine();
    }
}

// The three windows differ only in the bill kind and the caption, total label and account label.
TFrmOtherFare::TFrmOtherFare(QWidget* parent)
    : TFrmBaseOther(
          money::fareKind(),
          {QStringLiteral("费用单"), QStringLiteral("费用总额:"), QStringLiteral("付款帐户:")},
          parent) {}

TFrmOtherInCome::TFrmOtherInCome(QWidget* parent)
    : TFrmBaseOther(
          money::inComeKind(),
          {QStringLiteral("其他收入单"), QStringLiteral("收入总额:"), QStringLiteral("收款帐户:")},
          parent) {}

TFrmOtherOutCome::TFrmOtherOutCome(QWidget* parent)
    : TFrmBaseOther(
          money::outComeKind(),
          {QStringLiteral("其他支出单"), QStringLiteral("支出总额:"), QStringLiteral("付款帐户:")},
          parent) {}
