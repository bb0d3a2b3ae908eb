/*
 * Provides the shared window for money bills. It owns a MoneyBill and builds header fields into
 * Panel1 and HeaderGrid through small factory helpers. It fills the lines grid from the layout of
 * DetailTable and routes keys in the header through eventFilter. SetFieldOrder and SetPicker
 * register the fields that eventFilter serves, so they must be called before keys arrive. Saving
 * and adding first commit any pending grid and lookup edits, then write the header; printing uses
 * queries that BuildPrintSql fills for a saved bill.
 */
#include "money/MDIBaseMoney.h"

#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmFindCode.h"
#include "forms/FrmSetInterface.h"
#include "forms/MyEdit.h"
#include "money/FrmFindFundBill.h"
#include "money/MoneyBill.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

// A zero amount shows as an empty text; any other amount is formatted with the login's SumDeci
// decimals.
QString MoneyText(double value) {
    return value == 0 ? QString() : text::fixed(value, Login().SumDeci);
}

// The base is given the bill while it is still held by the parameter; m_owned then takes it, and
// m_bill refers to the same object.
TMDIBaseMoney::TMDIBaseMoney(std::unique_ptr<money::MoneyBill> bill, const QString& caption,
                             QWidget* parent)
    : TMDIBase(*bill, parent), m_owned(std::move(bill)), m_bill(*m_owned) {
    resize(860, 560);
    MasterTable = m_bill.masterTable();
    KeyColumn = m_bill.keyColumn();
    LbCaption->setText(caption);
}

TMDIBaseMoney::~TMDIBaseMoney() {
    // Detaches the grid's data source here, because m_owned frees the bill before the base part of
    // the window, which holds the grid, is destroyed.
    DBGrid1->setDataSource(nullptr);
}

// A lookup field on Panel1 that resolves typed text against the Id column of the given table on
// the main connection.
TMyEdit* TMDIBaseMoney::LookupEdit(const char* name, const QString& table) {
    auto* e = new TMyEdit(Panel1);
    e->setObjectName(QString::fromLatin1(name));
    e->TableName = table;
    e->TableKey = QStringLiteral("Id");
    e->setAConnection(&DMData().Conn());
    return e;
}

QLineEdit* TMDIBaseMoney::PlainEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit(Panel1);
    e->setObjectName(QString::fromLatin1(name));
    // A maxLength of zero or less leaves Qt's default limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QDateEdit* TMDIBaseMoney::DateEdit(const char* name) {
    auto* d = new QDateEdit(Panel1);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// Each logical column takes two grid columns, label then field; col 1 puts them at grid columns 2
// and 3. The buddy sends a label's shortcut to its field.
void TMDIBaseMoney::AddField(int row, int col, const QString& caption, QWidget* field) {
    auto* l = new QLabel(caption, Panel1);
    l->setBuddy(field);
    HeaderGrid->addWidget(l, row, col * 2);
    HeaderGrid->addWidget(field, row, col * 2 + 1);
}

void TMDIBaseMoney::SetPicker(QLineEdit* field,
                              std::function<std::unique_ptr<TFrmFindCode>()> make) {
    // Stores a factory rather than a dialog, so PickHeader builds a new picker each time it opens
    // one.
    m_pickers.insert(field, std::move(make));
}

void TMDIBaseMoney::SetFieldOrder(const QList<QWidget*>& order) {
    m_order = order;
    // Only fields in this list pass through eventFilter for Enter, arrow, picker and focus-out
    // handling.
    for (QWidget* w : m_order)
        w->installEventFilter(this);
}

void TMDIBaseMoney::InitForm() {
    TMDIBase::InitForm();
    // The layout tables must be read before the columns are built from them, and the columns must
    // exist before the bill is shown.
    ReadLayoutTables();
    BuildColumns();
    ShowLogicBill();
}

void TMDIBaseMoney::BuildColumns() {
    TKZDBGridColumns* cols = DBGrid1->columns();
    cols->clear();
    const data::DataSet* lines = DBGrid1->dataSource();
    // Without a data source the grid is left with no columns.
    if (!lines)
        return;
    const QString format = DecimalDisplayFormat(Login().SumDeci);
    // Layout rows whose code names no field of the lines are skipped. Double fields get the
    // SumDeci display format and a footer sum.
    for (const LayoutColumn& row : Layouts().visibleColumns(DetailTable)) {
        const int fi = lines->fieldIndex(row.code);
        if (fi < 0)
            continue;
        if (lines->field(fi).type == QMetaType::Double)
            const_cast<data::DataSet*>(lines)->field(fi).displayFormat = format;
        TKZColumn* c = cols->add();
        c->setFieldName(row.code);
        c->title()->setCaption(row.caption);
        c->title()->setAlignment(Qt::AlignCenter);
        c->setWidth(row.width);
        ColumnMade(c);
        if (lines->field(fi).type == QMetaType::Double)
            DBGrid1->setFooterSum(row.code);
    }
}

void TMDIBaseMoney::SaveBill() {
    // Commits the grid's open editor and any pending line edit. It then settles a focused lookup
    // field so its typed text is resolved before the header is written.
    DBGrid1->updateData();
    if (data::DataSet* lines = DBGrid1->dataSource(); lines && lines->isEditing())
        lines->post();
    for (QObject* o : Panel1->children())
        if (auto* e = qobject_cast<TMyEdit*>(o); e && e->hasFocus())
            e->settle();
}

bool TMDIBaseMoney::BtAddClick() {
    // In any state other than 0, the bill on screen is saved into the logic before a new one
    // starts; a rejected header field stops the add.
    if (BillState() != 0) {
        SaveBill();
        if (!WriteHeader())
            return false;
    }
    return TMDIBase::BtAddClick();
}

void TMDIBaseMoney::BtSaveClick() {
    if (BillState() == 0)
        return;
    SaveBill();
    // A field that holds no number stops the save with its own message.
    if (!WriteHeader())
        return;
    TMDIBase::BtSaveClick();
}

void TMDIBaseMoney::ShowLogicBill() {
    EditNo->setText(m_bill.billNo());
    ShowHeader();
    RefreshTotals();
    MasterPrint = {};
    DetailPrint = {};
    const QString no = m_bill.billNo();
    // Print queries are built only for a saved bill in browse state: not while editing, not with
    // no number, and not with the placeholder text of a new bill.
    if (BillState() == 0 && !no.isEmpty() && no != money::MoneyBill::newBillText())
        BuildPrintSql();
    if (BillState() != 0)
        if (QWidget* first = FirstHeaderField())
            first->setFocus();
}

QString TMDIBaseMoney::FindBillNo() {
    TFrmFindFundBill finder(MasterTable, this);
    ui::DialogRunner::instance().exec(&finder);
    return finder.FoundNo;
}

bool TMDIBaseMoney::BtPrintClick() {
    // The print queries of the bill on screen; printing refuses when none is saved.
    if (BillState() == 0)
        BuildPrintSql();
    return PrintBill(ReportClass, MasterPrint, DetailPrint);
}

void TMDIBaseMoney::BtInterfaceClick() {
    TFrmSetInterface dlg(DetailTable, this);
    // Columns are rebuilt only when the layout dialog is accepted.
    if (ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted)
        BuildColumns();
}

bool TMDIBaseMoney::PickHeader(QLineEdit* field) {
    const auto it = m_pickers.constFind(field);
    // Gives false when the field has no registered picker, is disabled, or the picker returns no
    // choice; only a made choice is applied to the header.
    if (it == m_pickers.constEnd() || !field->isEnabled())
        return false;
    std::unique_ptr<TFrmFindCode> picker = (*it)();
    if (!RunFieldPicker(*picker, field))
        return false;
    HeaderFieldLeft(field);
    return true;
}

bool TMDIBaseMoney::NumberOf(QLineEdit* field, double* value) {
    const QString t = field->text().trimmed();
    double v = 0;
    // An empty field counts as 0. Text that parses but fails isBookNumber is refused like text
    // that does not parse.
    if (t.isEmpty() || (text::parseNumber(t, &v) && text::isBookNumber(v))) {
        *value = v;
        return true;
    }
    // The message quotes at most 40 characters of the text, and the field is focused and selected
    // so it can be retyped.
    ShowInfo(u'\'' + t.left(40) + QStringLiteral("' 不是有效的数值"));
    field->setFocus();
    field->selectAll();
    return false;
}

bool TMDIBaseMoney::eventFilter(QObject* o, QEvent* e) {
    // On the lines grid, the context menu's actions are enabled only when the grid can be edited.
    if (o == DBGrid1->viewport() && e->type() == QEvent::ContextMenu) {
        const bool editing = !DBGrid1->readOnly();
        for (QAction* a : LineMenu->actions())
            a->setEnabled(editing);
        LineMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    auto* w = qobject_cast<QWidget*>(o);
    const int at = m_order.indexOf(w);
    if (at >= 0 && e->type() == QEvent::KeyPress) {
        const auto* ke = static_cast<QKeyEvent*>(e);
        const int key = ke->key();
        auto* field = qobject_cast<QLineEdit*>(w);
        const bool picks = field && m_pickers.contains(field);
        // F5 or the plus key opens the picker of a field that has one and consumes the key.
        if (picks && (key == Qt::Key_F5 || key == Qt::Key_Plus)) {
            PickHeader(field);
            return true;
        }
        // Up and Down choose in a drop-down.
        const bool arrows = !qobject_cast<QComboBox*>(w) && !qobject_cast<QDateEdit*>(w);
        if (IsEnterKey(e) || (arrows && (key == Qt::Key_Down || key == Qt::Key_Up))) {
            // A typed code or name that names no row opens the picker.
            if (IsEnterKey(e) && picks && !field->text().isEmpty()) {
                auto* lookup = qobject_cast<TMyEdit*>(field);
                if (lookup && !LookUpOrPick(lookup, [&] { return PickHeader(field); }))
                    return true;
            }
            // While editing, the field's value is applied to the header before the focus moves.
            if (BillState() != 0)
                HeaderFieldLeft(w);
            // Up moves backward and the other keys forward through m_order; LeaveHeader runs when
            // the move passes the end.
            MoveInHeader(m_order, at, key == Qt::Key_Up, true, [this] { LeaveHeader(); });
            return true;
        }
    }
    // Leaving a registered field by mouse or Tab applies its value as well, but only while
    // editing.
    if (at >= 0 && e->type() == QEvent::FocusOut && BillState() != 0)
        HeaderFieldLeft(w);
    return TMDIBase::eventFilter(o, e);
}
