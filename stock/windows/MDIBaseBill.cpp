/*
 * Builds the bill window that the stock bill kinds share: the lines grid bound to the goods lines'
 * data set, the footer totals, and the keyboard and mouse flow for entering goods line by line.
 * The constructor wires the grid's key, column-exit and button callbacks to gridKey, colExit and
 * PickGoods, and wires the data set's signals to RefreshTotals. InitForm must run after
 * construction, because it sets the decimals, builds the columns from the layout and shows the
 * bill. Goods reach a line from a typed code or name through enterGoods, falling back to the
 * picker through PickGoods. Each successful path posts the line and refreshes the totals. Saving
 * drops lines without goods before writing the header fields, and printing builds a detail query
 * over the print view that withholds cost columns from users without that right.
 */
#include "stock/windows/MDIBaseBill.h"

#include "base/ColumnLayout.h"
#include "base/CostColumns.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGridColumns.h"
#include "components/data/KZDBGridInplaceEdit.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmSetInterface.h"
#include "forms/MyEdit.h"
#include "masterdata/GoodsTable.h"
#include "masterdata/windows/FrmFindGoodsA.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "stock/BillHeaderQuery.h"
#include "stock/SalesWarnings.h"
#include "stock/windows/FrmFindBill.h"

#include <QAction>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// The goods column names are compared ignoring case wherever they are used, so a layout that
// spells them "goodsid" still counts.
const QString kGoodsId = QStringLiteral("GoodsId");
const QString kGoodsName = QStringLiteral("GoodsName");

// The line fields whose change recomputes the line's amounts.
bool isAmountField(const QString& f) {
    // The match ignores case. A change to any field outside this list only refreshes the totals;
    // it does not recompute the line.
    for (const char16_t* name : {u"Quantity", u"Quantity2", u"Price", u"Rebate", u"TaxRate"})
        if (f.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The largest quantity, price or amount a line takes.
constexpr int kRemarksLength = 200;

// Adds a caption label and a right-aligned read-only edit to the footer. The label's object name
// is "Label" plus the edit's name without its first four characters, so "EditSums" gives
// "LabelSums", which buildColumns looks up to hide the label together with the edit.
QLineEdit* readOnlyTotal(const char* name, const QString& caption, QBoxLayout* into,
                         QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(name).mid(4));
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(120);
    label->setBuddy(edit);
    into->addWidget(label);
    into->addWidget(edit);
    return edit;
}

}  // namespace

// The decimals are clamped into 0..kRateDecimals. The format has that many required digits,
// followed by optional '#' digits up to kRateDecimals. With four kept digits and decimals 2, the
// format is "0.00##", so 0.1 shows as 0.10 and 0.125 as 0.125.
void SetRateFields(data::DataSet& rows, const QStringList& columns, int decimals) {
    const int shown = std::clamp(decimals, 0, kRateDecimals);
    SetDecimalFields(rows, columns, shown);
    const QString format =
        QStringLiteral("0.") + QString(shown, u'0') + QString(kRateDecimals - shown, u'#');
    for (const QString& c : columns)
        if (data::Field* f = rows.findField(c))
            f->displayFormat = format;
}

// The base class is constructed first and binds to the logic object while logic.logic still owns
// it. m_owned then takes the pointer, and moving a unique_ptr does not move the object it points
// to.
TMDIBaseBill::TMDIBaseBill(TLinesLogic logic, QWidget* parent)
    : TMDIBase(*logic.logic, parent),
      m_owned(std::move(logic.logic)),
      m_lines(logic.lines),
      m_kind(m_lines.kind()) {
    const stock::BillKind& kind = m_kind;
    // The report file and report class are named after the kind's master table, so each bill kind
    // prints with its own report.
    resize(860, 560);
    MasterTable = kind.masterTable;
    DetailTable = kind.detailTable;
    KeyColumn = QStringLiteral("BillNo");
    ReportFile = kind.masterTable + QStringLiteral(".rmf");
    ReportClass = kind.masterTable;
    PrintView = kind.printView;
    LbCaption->setText(kind.caption);

    // Footer totals; the kinds add theirs after these.
    auto* footer = static_cast<QHBoxLayout*>(Panel4->layout());
    EditQuantity = readOnlyTotal("EditQuantity", QStringLiteral("数量合计:"), footer, Panel4);
    EditSums = readOnlyTotal("EditSums", QStringLiteral("金额合计:"), footer, Panel4);

    // Lines.
    data::DataSet& lines = m_lines.lines();
    DBGrid1->setDataSource(&lines);
    // The key is passed by reference, and gridKey sets it to 0 for the keys it handles so that the
    // grid does not act on them again.
    DBGrid1->onKeyDown = [this](int& key, Qt::KeyboardModifiers mods) { gridKey(key, mods); };
    DBGrid1->onColExit = [this](bool& can, QString& error) { colExit(can, error); };
    DBGrid1->onEditButtonClick = [this] {
        const TKZColumn* c = DBGrid1->currentColumn();
        if (c)
            PickGoods(m_lines.lines().text(c->fieldName()));
    };
    // A double click on a goods cell opens the picker with the cell's text, as its button does.
    connect(DBGrid1, &TKZCustomDBGrid::dblClick, this, [this] {
        if (goodsColumnCurrent())
            PickGoods(DBGrid1->editorShown()
                          ? DBGrid1->inplaceEditor()->text()
                          : m_lines.lines().text(DBGrid1->currentColumn()->fieldName()));
    });
    // "Add line" goes into the line menu just before the delete entry.
    NAddLine = new QAction(QStringLiteral("新增明细(F4)"), LineMenu);
    LineMenu->insertAction(NDeleteLine, NAddLine);
    connect(NAddLine, &QAction::triggered, this, [this] { AppendLine(); });
    StockMenu = new QMenu(this);
    StockMenu->setObjectName(QStringLiteral("StockMenu"));
    // The placeholder text is replaced with the goods' stock each time the menu opens over a
    // quantity cell in eventFilter.
    NStock = StockMenu->addAction(QStringLiteral("库存数量:0"));
    // recomputeLine writes the computed amounts back into the line, which emits valueChanged
    // again. m_computing makes those nested signals return at once, so the outer call recomputes
    // once and then refreshes the totals once.
    connect(&lines, &data::DataSet::valueChanged, this, [this](int, int column) {
        if (m_computing)
            return;
        const QString field = m_lines.lines().field(column).name;
        if (isAmountField(field)) {
            m_computing = true;
            m_lines.recomputeLine();
            m_computing = false;
        }
        RefreshTotals();
    });
    // While a batch fill has the controls disabled, each posted row would otherwise refresh the
    // totals; the refresh is skipped until the fill ends.
    for (auto signal :
         {&data::DataSet::rowsReset, &data::DataSet::afterDelete, &data::DataSet::afterPost})
        connect(&lines, signal, this, [this] {
            // A batch fill refreshes once, when it lets the controls go.
            if (!m_lines.lines().controlsDisabled())
                RefreshTotals();
        });
}

// Detaching the data source first means the grid keeps no pointer to the lines data set while the
// window is torn down.
TMDIBaseBill::~TMDIBaseBill() {
    DBGrid1->setDataSource(nullptr);
}

// The layout tables are read before buildColumns asks Layouts() for the visible columns. The
// decimals are set on the fields before the columns are built, and the bill is shown last.
void TMDIBaseBill::InitForm() {
    TMDIBase::InitForm();
    ReadLayoutTables();
    // Quantities, prices and amounts each with their decimals; the rebate and the tax rate are
    // fractions kept to four, shown as prices are.
    const LoginContext& ctx = Login();
    data::DataSet& lines = m_lines.lines();
    SetDecimalFields(lines, {QStringLiteral("Quantity")}, ctx.QuantDeci);
    SetDecimalFields(lines, {QStringLiteral("Price")}, ctx.PriceDeci);
    SetDecimalFields(lines, {QStringLiteral("Sums"), QStringLiteral("TaxSums")}, ctx.SumDeci);
    SetRateFields(lines, {QStringLiteral("Rebate"), QStringLiteral("TaxRate")}, ctx.PriceDeci);
    buildColumns();
    ShowLogicBill();
}

// FixedColumns, when a kind sets it, replaces the layout's visible columns. Either list is then
// filtered to what the user may see. Layout rows naming a field that the lines data set lacks are
// skipped.
void TMDIBaseBill::buildColumns() {
    TKZDBGridColumns* cols = DBGrid1->columns();
    cols->clear();
    const data::DataSet& lines = m_lines.lines();
    // Costs follow the right of the user logged in here, whatever the shared layout says.
    const QList<LayoutColumn> shown = ColumnsTheUserMaySee(
        DetailTable, FixedColumns.isEmpty() ? Layouts().visibleColumns(DetailTable) : FixedColumns);
    for (const LayoutColumn& row : shown) {
        if (lines.fieldIndex(row.code) < 0)
            continue;
        TKZColumn* c = cols->add();
        c->setFieldName(row.code);
        c->title()->setCaption(row.caption);
        c->title()->setAlignment(Qt::AlignCenter);
        c->setWidth(row.width);
        // The ellipsis button on the goods columns fires onEditButtonClick, which opens the picker
        // with the cell's text.
        if (row.code.compare(kGoodsId, Qt::CaseInsensitive) == 0 ||
            row.code.compare(kGoodsName, Qt::CaseInsensitive) == 0)
            c->setButtonStyle(cbsEllipsis);
        // Names and units come from the goods; the amounts from the line computation.
        for (const char16_t* fixed : {u"Unit", u"Sums", u"TaxSums"})
            if (row.code.compare(QString::fromUtf16(fixed), Qt::CaseInsensitive) == 0)
                c->setReadOnly(true);
        // ReadOnlyColumns lets a kind lock further columns on top of the fixed ones.
        if (ReadOnlyColumns.contains(row.code, Qt::CaseInsensitive))
            c->setReadOnly(true);
    }
    // The grid footer sums these fields itself, independently of the panel totals set by
    // RefreshTotals.
    for (const char16_t* sum : {u"Quantity", u"Sums", u"TaxSums"})
        DBGrid1->setFooterSum(QString::fromUtf16(sum));
    // A total at cost goes with its column.
    const bool sumsShown = !WithheldFromUser(DetailTable, QStringLiteral("Sums"));
    // The panel's amount total and its label are hidden together when the amount column is
    // withheld from this user.
    EditSums->setVisible(sumsShown);
    if (QWidget* label = Panel4->findChild<QLabel*>(QStringLiteral("LabelSums")))
        label->setVisible(sumsShown);
}

// Returns -1 when the field has no column in the grid, for example when the layout hides it.
int TMDIBaseBill::ColumnOf(const QString& field) const {
    const TKZColumn* c = DBGrid1->columnByFieldName(field);
    return c ? c->index() : -1;
}

// Only the address of the code string is kept, so the string must outlive the window.
void TMDIBaseBill::SetStockStorage(TMyEdit* field, const QString& code) {
    m_stockField = field;
    m_stockStorage = &code;
}

// Only the header field registered by SetStockStorage is written back as soon as it is left. Other
// header fields wait for the full write that comes before goods entry and before saving.
void TMDIBaseBill::HeaderFieldLeft(QWidget* field) {
    if (field && field == m_stockField)
        Fields.Write(field);
}

// Writes every header field into the bill before goods come in, then allows the entry whatever the
// write returned.
bool TMDIBaseBill::GoodsEntryAllowed() {
    Fields.Write();
    return true;
}

// updateData first pushes any text still in the cell editor into the line, and post then stores
// the line being edited. Rows are removed from the last to the first so that removing one does not
// shift the rows still to be checked. The result is that of the header write.
bool TMDIBaseBill::SaveBill() {
    data::DataSet& lines = m_lines.lines();
    DBGrid1->updateData();
    if (lines.isEditing())
        lines.post();
    // Lines without goods are not part of the bill.
    for (int r = lines.recordCount() - 1; r >= 0; --r)
        if (lines.valueAt(r, kGoodsId).toString().isEmpty() && lines.moveTo(r))
            lines.remove();
    return Fields.Write();
}

// When the user may not see amounts, the amount total is left blank rather than computed.
void TMDIBaseBill::RefreshTotals() {
    EditQuantity->setText(text::fixed(m_lines.quantityTotal(), Login().QuantDeci));
    EditSums->setText(WithheldFromUser(DetailTable, QStringLiteral("Sums"))
                          ? QString()
                          : text::fixed(m_lines.amountTotal(), Login().SumDeci));
}

bool TMDIBaseBill::goodsColumnCurrent() const {
    const TKZColumn* c = DBGrid1->currentColumn();
    const QString field = c ? c->fieldName() : QString();
    return field.compare(kGoodsId, Qt::CaseInsensitive) == 0 ||
           field.compare(kGoodsName, Qt::CaseInsensitive) == 0;
}

// True as soon as any row holds a goods code; a bill made only of empty lines has none.
bool TMDIBaseBill::HasLines() const {
    const data::DataSet& lines = m_lines.lines();
    for (int r = 0; r < lines.recordCount(); ++r)
        if (!lines.valueAt(r, kGoodsId).toString().isEmpty())
            return true;
    return false;
}

// False when there is no current row, for example on an empty data set.
bool TMDIBaseBill::lineHasGoods() const {
    const data::DataSet& lines = m_lines.lines();
    return lines.currentRow() >= 0 && !lines.text(kGoodsId).isEmpty();
}

// A refused or failed outcome is reported and the line is left unposted; on success the line is
// posted and the totals redrawn.
bool TMDIBaseBill::pickedGoods(const QString& goodsId, stock::GoodsLines::GoodsEntry entry) {
    if (!ShowOutcome(m_lines.putGoods(goodsId, entry)))
        return false;
    m_lines.lines().post();
    RefreshTotals();
    return true;
}

// The result is false when the grid is read-only, the header refuses, or the picker is cancelled.
// ChoiceKind 1 puts every ticked goods item on its own line. It counts as success if all went in
// or the row count grew: with 5 rows and 3 ticked of which 2 go in, there are 7 rows and the
// result is true. ChoiceKind 2 puts one item, after the replaces check if one is given.
bool TMDIBaseBill::PickGoods(const QString& preset, stock::GoodsLines::GoodsEntry chosen,
                             const std::function<bool(const QString&)>& replaces) {
    if (DBGrid1->readOnly() || !GoodsEntryAllowed())
        return false;
    TFrmFindGoodsA picker(this);
    picker.SelectedId = preset;
    picker.Warehouse = Warehouse();
    if (ui::DialogRunner::instance().exec(&picker) != QDialog::Accepted)
        return false;
    if (picker.ChoiceKind == 1) {
        const int before = m_lines.lines().recordCount();
        const bool all = ShowOutcome(m_lines.putPickedGoods(picker.TickedIds()));
        RefreshTotals();
        return all || m_lines.lines().recordCount() > before;
    }
    if (picker.ChoiceKind == 2 && !picker.SelectedId.isEmpty() &&
        (!replaces || replaces(picker.SelectedId)))
        return pickedGoods(picker.SelectedId, chosen);
    return false;
}

bool TMDIBaseBill::EnterGoodsCode(const QString& text) {
    return enterGoods(text, false);
}

bool TMDIBaseBill::EnterGoodsName(const QString& text) {
    return enterGoods(text, true);
}

// The text is trimmed first, and an empty text does nothing. A code is compared with the goods
// held ignoring case, while a name must match exactly, to decide whether the line already holds
// these goods.
bool TMDIBaseBill::enterGoods(const QString& text, bool byName) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !GoodsEntryAllowed())
        return false;
    data::DataSet& lines = m_lines.lines();
    // The goods the line holds (a code typed over them may be in the cell already).
    const QString held = lines.currentRow() >= 0 ? lines.oldValue(kGoodsId).toString() : QString();
    const QString heldName = lines.currentRow() >= 0 ? lines.text(kGoodsName) : QString();
    const bool same = byName ? t == heldName : t.compare(held, Qt::CaseInsensitive) == 0;
    // Puts the held goods code back when the cell no longer shows it, and posts any pending edit
    // so the line ends up unchanged.
    const auto keepHeld = [&] {
        if (lines.text(kGoodsId) != held) {
            lines.edit();
            lines.setValue(kGoodsId, held);
        }
        if (lines.isEditing())
            lines.post();
    };
    // A filled line is replaced only when the clerk says so, told the goods that would replace
    // it: the code may be meant for a new line.
    const int row = lines.currentRow();
    // The question gives the 1-based row number, the goods held and the goods that would replace
    // them, with that name read from the goods table.
    const std::function<bool(const QString&)> replaces = [&](const QString& goods) {
        const auto g = GoodsTable(DMData().Conn()).prices(goods);
        return ui::askYesNo(QStringLiteral("提示"),
                            QStringLiteral("第%1行已有商品 %2 %3,是否替换为 %4 %5?")
                                .arg(row + 1)
                                .arg(held, heldName, goods, g ? g->name : QString()),
                            false);
    };
    // A line counts as filled only when it holds other goods than the ones typed; retyping the
    // same goods asks nothing.
    const bool filled = !held.isEmpty() && !same;
    QString named;
    // If the lookup throws, named stays empty, so no replace question is asked before the entry
    // call, which reports the failure itself.
    try {
        named = m_lines.goodsTyped(t, byName);
    } catch (const std::exception&) {
        // The entry below reads again and reports the failure.
    }
    if (filled && !named.isEmpty() && !replaces(named)) {
        keepHeld();
        return false;
    }
    // A code or barcode that names no goods item, a name of none or several: the picker.
    const bill::Outcome entered = byName ? m_lines.enterGoodsName(t) : m_lines.enterGoodsCode(t);
    if (entered) {
        m_lines.lines().post();
        RefreshTotals();
        return true;
    }
    if (entered.kind == bill::Outcome::Kind::Failed) {
        ShowOutcome(entered);
        return false;
    }
    // The picker opens preset with the typed text. The replace question is passed on only for a
    // filled line, so an empty line takes the choice at once.
    if (PickGoods(t, stock::GoodsLines::GoodsEntry::Typed,
                  filled ? replaces : std::function<bool(const QString&)>()))
        return true;
    // Nothing chosen: the line keeps the goods it held, or none.
    if (!held.isEmpty()) {
        keepHeld();
    } else if (lines.currentRow() >= 0) {
        lines.edit();
        for (const QString& f : {kGoodsId, kGoodsName, QStringLiteral("Unit")})
            lines.setValue(f, QVariant());
        lines.post();
    }
    FocusGoodsCell();
    return false;
}

// Only a visible, modified editor counts as typed input. The modified flag is cleared before the
// entry, so the same text is not taken a second time. updateContents then redraws the editor from
// the cell.
bool TMDIBaseBill::takeTypedGoods() {
    TKZDBGridInplaceEdit* editor = DBGrid1->inplaceEditor();
    const TKZColumn* c = DBGrid1->currentColumn();
    if (!c || !editor->isVisible() || !editor->isModified())
        return false;
    const QString typed = editor->text();
    editor->setModified(false);
    const bool byName = c->fieldName().compare(kGoodsName, Qt::CaseInsensitive) == 0;
    const bool put = byName ? EnterGoodsName(typed) : EnterGoodsCode(typed);
    editor->updateContents();
    return put;
}

// Any editor text is pushed into its line first; a refused append leaves the focus where it was.
bool TMDIBaseBill::AppendLine() {
    if (DBGrid1->readOnly())
        return false;
    DBGrid1->updateData();
    if (!ShowOutcome(m_lines.appendLine()))
        return false;
    FocusGoodsCell();
    return true;
}

void TMDIBaseBill::FocusGoodsCell() {
    FocusColumn(kGoodsId);
}

// LinesEntryKey sees the key first, with the bill's length limit and the hooks to append and to
// handle Enter; only keys it leaves pass on to the switch.
void TMDIBaseBill::gridKey(int& key, Qt::KeyboardModifiers mods) {
    if (DBGrid1->readOnly())
        return;
    const TKZColumn* c = DBGrid1->currentColumn();
    const QString field = c ? c->fieldName() : QString();
    const bool goodsColumn = goodsColumnCurrent();
    if (LinesEntryKey(key, mods,
                      {.billLength = stock::GoodsLines::billLength(),
                       .filled = [this] { return lineHasGoods(); },
                       .append = [this] { AppendLine(); },
                       .enter = [this] { enterKey(); }}))
        return;
    switch (key) {
        case Qt::Key_F4:
            key = 0;
            AppendLine();
            return;
        case Qt::Key_F8:
            // F8 is consumed only when the kind has an enabled payment field; otherwise the key
            // passes on unchanged.
            if (QWidget* pay = PaymentField(); pay && pay->isEnabled()) {
                key = 0;
                DBGrid1->updateData();
                pay->setFocus();
            }
            return;
        case Qt::Key_F5:
        case Qt::Key_Plus:
            // Outside the goods columns, F5 and "+" pass on, so a plus typed into a number cell is
            // kept as text.
            if (!goodsColumn)
                return;
            key = 0;
            PickGoods(DBGrid1->editorShown() ? DBGrid1->inplaceEditor()->text()
                                             : m_lines.lines().text(field));
            return;
        default:
            return;
    }
}

// Appends an empty line and puts the cursor in its goods cell, ready for a code.
void TMDIBaseBill::startLine() {
    m_lines.lines().append();
    FocusGoodsCell();
}

// The empty line being edited is cancelled rather than posted, so no line without goods is left
// behind. The focus goes to the payment field if it is enabled, otherwise to Save.
void TMDIBaseBill::leaveLines() {
    data::DataSet& lines = m_lines.lines();
    // No editor is left over a line that goes.
    DBGrid1->hideEditor();
    if (lines.isEditing())
        lines.cancel();
    if (QWidget* pay = PaymentField(); pay && pay->isEnabled())
        pay->setFocus(Qt::TabFocusReason);
    else
        BtSave->setFocus(Qt::TabFocusReason);
}

// On an empty bill, Enter starts the first line. In a goods column, typed text is entered, and an
// empty line either ends the lines or opens the picker. Elsewhere, Enter moves through
// EnterColumns, and after the last of them it posts the line and moves to the next line or appends
// one.
void TMDIBaseBill::enterKey() {
    data::DataSet& lines = m_lines.lines();
    if (lines.isEmpty()) {
        startLine();
        return;
    }
    const TKZColumn* c = DBGrid1->currentColumn();
    const QString field = c ? c->fieldName() : QString();
    const bool goodsColumn = goodsColumnCurrent();
    if (goodsColumn) {
        const bool typed =
            DBGrid1->inplaceEditor()->isVisible() && DBGrid1->inplaceEditor()->isModified();
        if (typed) {
            if (!takeTypedGoods())
                return;
        } else if (!lineHasGoods()) {
            // An Enter more on the empty line after the last one ends the lines; the picker is
            // for a first line only, so no goods come in that nobody chose.
            if (lines.recordCount() > 1 && lines.currentRow() == lines.recordCount() - 1) {
                leaveLines();
                return;
            }
            PickGoods(QString());
        }
        if (lineHasGoods()) {
            // An empty field name starts the search at the first editable Enter column, which is
            // where the cursor goes after the goods.
            const int q = nextEnterColumn(QString());
            if (q >= 0)
                DBGrid1->setSelectedIndex(q);
        }
        return;
    }
    // A value that the grid refuses keeps the cursor in its cell.
    if (!DBGrid1->updateData())
        return;
    if (const int next = nextEnterColumn(field); next >= 0) {
        DBGrid1->setSelectedIndex(next);
        return;
    }
    // Moving to the next cell runs the column exit; finishing the line runs it here.
    if (!DBGrid1->doColExit())
        return;
    // The line is finished.
    if (!lineHasGoods()) {
        FocusGoodsCell();
        return;
    }
    if (lines.isEditing())
        lines.post();
    // A bill length of 0 or less means no limit. With a limit of 10 and 10 rows already present,
    // nothing is appended and the cursor returns to the last line's goods cell.
    if (lines.currentRow() < lines.recordCount() - 1)
        lines.next();
    else if (stock::GoodsLines::billLength() <= 0 ||
             lines.recordCount() < stock::GoodsLines::billLength())
        lines.append();
    FocusGoodsCell();
}

// The search starts after the given field in EnterColumns, or at the start when no field is given.
// A field that is not in the list gives -1. Columns that are hidden, read-only or not shown are
// skipped. For example, with {Quantity, Price, Rebate}, Price read-only, and the cursor on
// Quantity, the result is Rebate's column index.
int TMDIBaseBill::nextEnterColumn(const QString& field) const {
    qsizetype from = 0;
    if (!field.isEmpty()) {
        from = -1;
        for (qsizetype i = 0; i < EnterColumns.size() && from < 0; ++i)
            if (EnterColumns[i].compare(field, Qt::CaseInsensitive) == 0)
                from = i + 1;
        if (from < 0)
            return -1;
    }
    for (qsizetype i = from; i < EnterColumns.size(); ++i)
        if (const TKZColumn* c = DBGrid1->columnByFieldName(EnterColumns[i]);
            c && c->visible() && !c->readOnly())
            return c->index();
    return -1;
}

// Used by a click below the last line. The focus is taken first so that the grid's editor and
// column exit run before the line moves.
void TMDIBaseBill::startLineBelow() {
    DBGrid1->setFocus(Qt::MouseFocusReason);
    data::DataSet& lines = m_lines.lines();
    if (lines.isEmpty()) {
        startLine();
        return;
    }
    // What was typed in the cell left goes in first; a refused value keeps its cell.
    if (!DBGrid1->updateData() || !DBGrid1->doColExit())
        return;
    DBGrid1->hideEditor();
    if (lines.isEditing())
        lines.post();
    // An empty last line is the new line already.
    lines.moveTo(lines.recordCount() - 1);
    if (lineHasGoods())
        AppendLine();
    else
        FocusGoodsCell();
}

// A goods cell counts as resolved when the goods found for its code carry the name the line shows.
// Otherwise the typed text is entered as a code or a name, depending on the column.
void TMDIBaseBill::colExit(bool& canExit, QString& error) {
    const TKZColumn* c = DBGrid1->currentColumn();
    data::DataSet& lines = m_lines.lines();
    if (!c || lines.currentRow() < 0)
        return;
    const QString field = c->fieldName();
    const int fi = lines.fieldIndex(field);
    if (fi < 0)
        return;
    const QVariant v = lines.value(field);
    if (field.compare(kGoodsId, Qt::CaseInsensitive) == 0 ||
        field.compare(kGoodsName, Qt::CaseInsensitive) == 0) {
        // A typed text that names no goods item yet: look it up.
        const QString id = lines.text(kGoodsId);
        const auto goods = GoodsTable(DMData().Conn()).prices(id);
        const bool resolved = goods && goods->name == lines.text(kGoodsName);
        if (!resolved && !v.toString().isEmpty()) {
            const QString typed = v.toString();
            if (field.compare(kGoodsId, Qt::CaseInsensitive) == 0)
                EnterGoodsCode(typed);
            else
                EnterGoodsName(typed);
        }
        return;
    }
    // A remark longer than kRemarksLength gets its old value back, and the cursor is held in the
    // cell with a message.
    if (field.compare(u"ReMarks", Qt::CaseInsensitive) == 0 &&
        v.toString().size() > kRemarksLength) {
        lines.setValue(field, lines.oldValue(field));
        canExit = false;
        error = QStringLiteral("备注不能超过%1个字符!").arg(kRemarksLength);
        return;
    }
    // The lines logic handles the field first, and then the kind's own hook does.
    m_lines.lineFieldLeft(field);
    LineFieldLeft(field);
}

bool TMDIBaseBill::eventFilter(QObject* o, QEvent* e) {
    // A click below the last line of a bill being entered starts a line: the code typed next
    // goes into its goods cell, never over a line above.
    if (o == DBGrid1->viewport() && e->type() == QEvent::MouseButtonPress && !DBGrid1->readOnly()) {
        const auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton &&
            (m_lines.lines().isEmpty() || DBGrid1->rowAt(me->position().toPoint().y()) < 0)) {
            startLineBelow();
            return true;
        }
    }
    if (o == DBGrid1->viewport() && e->type() == QEvent::ContextMenu) {
        const TKZColumn* c = DBGrid1->currentColumn();
        // Over a quantity cell, the event is consumed even when no stock can be shown, so the line
        // menu never opens there.
        if (c && c->fieldName().compare(u"Quantity", Qt::CaseInsensitive) == 0) {
            // The stock of the line's goods in the bill's storage.
            if (!lineHasGoods() || Warehouse().isEmpty())
                return true;
            NStock->setText(m_lines.stockMenuText(Warehouse()));
            StockMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        }
        // On a read-only bill, the menu still opens, but adding and deleting lines are disabled.
        const bool editing = !DBGrid1->readOnly();
        NAddLine->setEnabled(editing);
        NDeleteLine->setEnabled(editing);
        LineMenu->popup(static_cast<QContextMenuEvent*>(e)->globalPos());
        return true;
    }
    return TMDIBase::eventFilter(o, e);
}

void TMDIBaseBill::WarnOfStock(const QString& storageNo) {
    const data::DataSet& lines = m_lines.lines();
    const QString goods = lines.text(kGoodsId);
    if (goods.isEmpty() || storageNo.isEmpty())
        return;
    const db::Connection& conn = DMData().Conn();
    // When a stored bill is being edited, the quantity already saved for this line is read from
    // the detail table by line Id and bill number. It is passed to the stock check together with
    // the quantity now on screen.
    const bool editing = BillState() == bill::State::Edit;
    double saved = 0;
    const QVariant id = lines.value(QStringLiteral("Id"));
    if (editing && !id.isNull())
        saved =
            conn.scalar(QStringLiteral("select Quantity from ") + conn.checkedTable(DetailTable) +
                            QStringLiteral(" where Id = ? and BillNo = ?"),
                        {id, Logic().billNo()})
                .toDouble();
    const stock::StockWarning w =
        stock::salesStockWarning(conn, goods, storageNo, lines.number(QStringLiteral("Quantity")),
                                 editing, saved, Login().IfExcess);
    // Only a warning with text is shown: as an error when the check marks it so, and otherwise as
    // information.
    if (!w.text.isEmpty())
        ShowOutcome(w.error ? bill::Outcome::refusedError(w.text)
                            : bill::Outcome::refused(w.text, QStringLiteral("信息")));
}

// Returns whatever FoundNo holds after the dialog closes, whether or not the dialog was accepted.
QString TMDIBaseBill::FindBillNo() {
    TFrmFindBill finder(m_kind, this);
    ui::DialogRunner::instance().exec(&finder);
    return finder.FoundNo;
}

// Each layout column that the print view has becomes an item aliased by its caption, or by the
// column name when the caption is empty. Double quotes in a caption are doubled to fit the quoted
// alias, so 单"价 becomes "单""价". For a user who may not see costs, cost columns print as null and
// their captions are collected in withheld.
void TMDIBaseBill::BuildPrintSql() {
    const QString no = Logic().billNo();
    const db::Connection& conn = DMData().Conn();
    MasterPrint = stock::billHeaderQuery(m_kind.masterTable).print(no);
    DetailPrint = {};
    // Without the view, or with no matching column, DetailPrint stays empty while the header query
    // is still set.
    if (!conn.hasTable(PrintView))
        return;
    const QStringList viewColumns = conn.columns(PrintView);
    QStringList items;
    QStringList withheld;
    const bool seesCosts = UserSeesCosts();
    for (const LayoutColumn& row : Layouts().allColumns(DetailTable)) {
        const QString column = conn.column(PrintView, row.code);
        if (column.isEmpty())
            continue;
        QString caption = row.caption.isEmpty() ? column : row.caption;
        const bool cost = !seesCosts && ShowsCost(DetailTable, row.code);
        if (cost)
            withheld << caption;
        caption.replace(u'"', QStringLiteral("\"\""));
        items << (cost ? QStringLiteral("null") : column) + QStringLiteral(" as \"") + caption +
                     u'"';
    }
    if (viewColumns.contains(QStringLiteral("StorageName"), Qt::CaseInsensitive))
        items << QStringLiteral("StorageName as 仓库名称");
    // A transfer names both storages.
    if (viewColumns.contains(QStringLiteral("StorageName1"), Qt::CaseInsensitive) &&
        viewColumns.contains(QStringLiteral("StorageName2"), Qt::CaseInsensitive))
        items << QStringLiteral("StorageName1 as 转出仓名称")
              << QStringLiteral("StorageName2 as 转入仓名称");
    if (viewColumns.contains(QStringLiteral("Barcode"), Qt::CaseInsensitive))
        items << QStringLiteral("Barcode as 条形码");
    if (items.isEmpty())
        return;
    DetailPrint = {QStringLiteral("select ") + items.join(u',') + QStringLiteral(" from ") +
                       conn.checkedTable(PrintView) +
                       QStringLiteral(" where BillNo = ? order by ItemIndex"),
                   {no},
                   withheld};
}

// Only an accepted settings dialog rebuilds the columns, which also re-applies the cost hiding of
// the amount total.
void TMDIBaseBill::BtInterfaceClick() {
    TFrmSetInterface dlg(DetailTable, this);
    if (ui::DialogRunner::instance().exec(&dlg) == QDialog::Accepted)
        buildColumns();
}
