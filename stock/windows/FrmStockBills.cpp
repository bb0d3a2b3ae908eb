/*
 * Builds the windows of the plain stock bills: other goods-in and goods-out, transfer, stock-take
 * and cost re-pricing, all on TFrmStockBill. Each constructor creates its bill, passes it to the
 * base as a unique_ptr, and keeps a typed reference to it. It then declares header fields through
 * Fields, bound to members of the bill's header, so the field order after the date is the order of
 * these calls. The base adds look-ups with pickers and hides edit and delete for final kinds. It
 * warns of stock when a quantity is left in a bill that takes goods out, and sends Enter from the
 * header into the lines. The stock-take adds book and counted totals, a batch fill from stock, and
 * a question about moved books on save.
 */
#include "stock/windows/FrmStockBills.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZFooterGrid.h"
#include "forms/FrmBaseD.h"
#include "masterdata/windows/CodePickers.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "stock/windows/FrmStockCheckCond.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

// ---- TFrmStockBill

TFrmStockBill::TFrmStockBill(TLinesLogic logic, QDate* date, QWidget* parent,
                             const QString& dateCaption)
    : TMDIBaseBill(std::move(logic), parent) {
    // The date opens the header; the order of the rest is the order they are declared in.
    const TFieldPlace dateField = FieldAt("DateTime", dateCaption, 0, 1);
    // A null date gives an unbound date edit; it is still added to Fields so the date keeps its
    // place first in the order.
    if (date) {
        DateTime = Fields.Date(dateField, *date);
    } else {
        DateTime = MakeDateEdit(QString::fromLatin1(dateField.name), Panel1);
        Fields.Add(dateField, DateTime);
    }
}

TMyEdit* TFrmStockBill::AddLookup(const TFieldPlace& s, const QString& table, QString& code,
                                  QString* name) {
    // Each call makes a picker for the given table with this window as its parent.
    return Fields.Lookup(s, table, CodePicker(table, this), code, name);
}

void TFrmStockBill::HideChangeCommands() {
    // A tool bar shows and hides its buttons through their actions.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == BtEdit || ToolBar1->widgetForAction(a) == BtDelete)
            a->setVisible(false);
}

void TFrmStockBill::LineFieldLeft(const QString& field) {
    // The warning is given only when the kind names an out storage and the field left is Quantity,
    // compared case-insensitively. The warning is given with that storage's Hint.
    if (TMyEdit* out = OutStorage(); out && field.compare(u"Quantity", Qt::CaseInsensitive) == 0)
        WarnOfStock(out->Hint());
}

void TFrmStockBill::LeaveHeader() {
    // Appending a line to an empty bill gives FocusGoodsCell a cell to go to.
    if (Lines().lines().isEmpty())
        Lines().lines().append();
    FocusGoodsCell();
}

// ---- other goods-in and goods-out

TFrmBillOther::TFrmBillOther(stock::OtherStockBill* bill, const QString& typeLabel, QWidget* parent)
    : TFrmStockBill(std::unique_ptr<stock::StockBill>(bill), &bill->header.date, parent),
      m_other(*bill) {
    stock::OtherHeader& h = m_other.header;
    // The type drop-down takes its items from the bill's types() and is bound to the header's
    // type.
    EditType = Fields.DropDown(FieldAt("EditType", typeLabel + u':', 0, 2).Length(8), bill->types(),
                               h.type);
    EditOriginal = Fields.Text(
        FieldAt("EditOriginal", QStringLiteral("票    号:"), 1, 0).Length(15), h.originalNo);
    EditStorage = AddLookup(FieldAt("EditStorage", QStringLiteral("仓    库:"), 1, 1),
                            QStringLiteral("Storage"), h.storageCode, &h.storageName);
    SetStockStorage(EditStorage, h.storageCode);
    EditClerk = AddLookup(FieldAt("EditClerk", QStringLiteral("经办人:"), 1, 2),
                          QStringLiteral("Operationer"), h.clerkCode);
    // Enter in the remark goes to the lines.
    EditRemark = Fields.Text(FieldAt("EditRemark", QStringLiteral("备    注:"), 2, 0).Length(200),
                             h.remarks);
}

TMyEdit* TFrmBillOther::OutStorage() const {
    // Only the goods-out kind, with master table GoodsOtherOut, takes goods out of its storage.
    // The goods-in window returns null and so gives no stock warning.
    return Kind().masterTable == QStringLiteral("GoodsOtherOut") ? EditStorage : nullptr;
}

TFrmBillOtherIn::TFrmBillOtherIn(QWidget* parent)
    : TFrmBillOther(new stock::OtherInBill, QStringLiteral("入仓类型"), parent) {
    setObjectName(QStringLiteral("FrmBillOtherIn"));
}

TFrmBillOtherOut::TFrmBillOtherOut(QWidget* parent)
    : TFrmBillOther(new stock::OtherOutBill, QStringLiteral("出库类型"), parent) {
    setObjectName(QStringLiteral("FrmBillOtherOut"));
}

// ---- transfer

TFrmBillMove::TFrmBillMove(QWidget* parent) : TFrmBillMove(new stock::TransferBill, parent) {}

// The public constructor delegates here with a new bill, so the typed reference and the owned
// logic are the same object.
TFrmBillMove::TFrmBillMove(stock::TransferBill* bill, QWidget* parent)
    : TFrmStockBill(std::unique_ptr<stock::StockBill>(bill), &bill->header.date, parent),
      m_transfer(*bill) {
    setObjectName(QStringLiteral("FrmBillMove"));
    stock::TransferHeader& h = m_transfer.header;
    const QString storage = QStringLiteral("Storage");
    EditStorageOut = AddLookup(FieldAt("EditStorageOut", QStringLiteral("调出仓:"), 1, 0), storage,
                               h.outStorageCode, &h.outStorageName);
    SetStockStorage(EditStorageOut, h.outStorageCode);
    // With both storages given the goods come next.
    EditStorageIn = AddLookup(FieldAt("EditStorageIn", QStringLiteral("调入仓:"), 1, 1)
                                  .Keys(THeaderFields::EnterLeavesHeader),
                              storage, h.inStorageCode, &h.inStorageName);
    EditClerk = AddLookup(FieldAt("EditClerk", QStringLiteral("经办人:"), 1, 2),
                          QStringLiteral("Operationer"), h.clerkCode);
}

// ---- stock-take

TFrmBillCheck::TFrmBillCheck(QWidget* parent) : TFrmBillCheck(new stock::StockTakeBill, parent) {}

TFrmBillCheck::TFrmBillCheck(stock::StockTakeBill* bill, QWidget* parent)
    : TFrmStockBill(std::unique_ptr<stock::StockBill>(bill), &bill->header.date, parent,
                    QStringLiteral("盘点日期:")),
      m_take(*bill) {
    setObjectName(QStringLiteral("FrmBillCheck"));
    // Only Quantity2, the counted quantity that EditCounted sums, takes Enter. Quantity1, the book
    // quantity that EditBook sums, is read-only, and so are Quantity and Price.
    EnterColumns = {QStringLiteral("Quantity2")};
    ReadOnlyColumns = {QStringLiteral("Quantity1"), QStringLiteral("Quantity"),
                       QStringLiteral("Price")};
    // Enter in the storage goes to the goods; Enter in the counting employee moves on, leaving
    // the field looks it up.
    stock::StockTakeHeader& h = m_take.header;
    EditStorage = AddLookup(FieldAt("EditStorage", QStringLiteral("盘点仓:"), 1, 0)
                                .Keys(THeaderFields::EnterLeavesHeader),
                            QStringLiteral("Storage"), h.storageCode, &h.storageName);
    SetStockStorage(EditStorage, h.storageCode);
    EditClerk = AddLookup(
        FieldAt("EditClerk", QStringLiteral("盘点人:"), 1, 1).Keys(THeaderFields::EnterMovesOn),
        QStringLiteral("Operationer"), h.clerkCode);
    HideChangeCommands();
    // The cast relies on the base having given Panel4 a horizontal layout.
    auto* footer = static_cast<QHBoxLayout*>(Panel4->layout());
    // Each call adds a caption and a read-only, right-aligned field at the end of the footer.
    auto total = [this, footer](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, Panel4);
        auto* e = new QLineEdit(Panel4);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(120);
        footer->addWidget(l);
        footer->addWidget(e);
        return e;
    };
    // The base's totals are the differences here.
    for (QLabel* l : Panel4->findChildren<QLabel*>())
        if (l->buddy() == EditQuantity)
            l->setText(QStringLiteral("盈亏数量:"));
        else if (l->buddy() == EditSums)
            l->setText(QStringLiteral("盈亏金额:"));
    EditBook = total("EditBook", QStringLiteral("帐面数量:"));
    EditCounted = total("EditCounted", QStringLiteral("盘点数量:"));
    footer->addStretch();
    auto* nav = static_cast<QHBoxLayout*>(Panel5->layout());
    BtFindGoods =
        MakeButton(QStringLiteral("BtFindGoods"), QStringLiteral("批量录入商品(&F)"), Panel5);
    BtFindGoods->setToolTip(QStringLiteral("批量录入商品"));
    BtFindGoods->setFocusPolicy(Qt::TabFocus);
    // Index 2 places the button among the base's navigation buttons rather than at either end.
    nav->insertWidget(2, BtFindGoods);
    connect(BtFindGoods, &QPushButton::clicked, this, &TFrmBillCheck::FindGoodsClick);
}

void TFrmBillCheck::RefreshTotals() {
    // The base totals run first; the book and counted sums are added after them.
    TMDIBaseBill::RefreshTotals();
    double book = 0;
    double counted = 0;
    const data::DataSet& lines = Lines().lines();
    // All records are summed. A value that does not convert adds 0, so a line not yet counted
    // leaves the counted total unchanged.
    for (int r = 0; r < lines.recordCount(); ++r) {
        book += lines.valueAt(r, QStringLiteral("Quantity1")).toDouble();
        counted += lines.valueAt(r, QStringLiteral("Quantity2")).toDouble();
    }
    EditBook->setText(text::fixed(book, Login().QuantDeci));
    EditCounted->setText(text::fixed(counted, Login().QuantDeci));
}

void TFrmBillCheck::InitForm() {
    TFrmStockBill::InitForm();
    SetDecimalFields(Lines().lines(), {QStringLiteral("Quantity1"), QStringLiteral("Quantity2")},
                     Login().QuantDeci);
}

void TFrmBillCheck::ShowLogicBill() {
    TFrmStockBill::ShowLogicBill();
    // The batch fill is enabled only while a new stock-take is being added.
    BtFindGoods->setEnabled(BillState() == bill::State::Add);
}

bool TFrmBillCheck::GoodsEntryAllowed() {
    // The base's answer is not used. Entry depends only on the storage: an empty Hint shows the
    // message and refuses.
    TFrmStockBill::GoodsEntryAllowed();
    if (!EditStorage->Hint().isEmpty())
        return true;
    ShowInfo(QStringLiteral("请先输入仓库编码!"));
    return false;
}

bool TFrmBillCheck::SaveBill() {
    if (!TFrmStockBill::SaveBill())
        return false;
    // movedBooks gives an empty text when no book moved. Otherwise the text is asked as a
    // question: yes saves, no reloads the current books, refreshes totals, focuses the grid and
    // returns false, so the bill stays unsaved.
    const QString moved = m_take.movedBooks();
    if (moved.isEmpty() || ui::askYesNo(QStringLiteral("提示"), moved, false))
        return true;
    m_take.showCurrentBooks();
    RefreshTotals();
    DBGrid1->setFocus();
    return false;
}

void TFrmBillCheck::FindGoodsClick() {
    // Outside the Add state the fill is refused with a message, as a guard in addition to the
    // disabled button.
    if (BillState() != bill::State::Add) {
        ShowInfo(QStringLiteral("请先按新增!"));
        return;
    }
    TFrmStockCheckCond cond(this);
    if (ui::DialogRunner::instance().exec(&cond) != QDialog::Accepted)
        return;
    // The header is written first so that the fill sees the storage and other header values typed
    // so far.
    Fields.Write();
    // The header is shown again on both outcomes. Only a successful fill refreshes the totals and
    // moves to the Quantity2 column, ready for counting.
    if (ShowOutcome(m_take.fillFromStock(cond.Condition()))) {
        ShowHeader();
        RefreshTotals();
        const int q = ColumnOf(QStringLiteral("Quantity2"));
        // ColumnOf gives a negative value when the column is absent; the selection is then left as
        // it is.
        if (q >= 0)
            DBGrid1->setSelectedIndex(q);
        DBGrid1->setFocus();
    } else {
        ShowHeader();
    }
}

// ---- cost re-pricing

TFrmBillChgPrice::TFrmBillChgPrice(QWidget* parent)
    : TFrmBillChgPrice(new stock::RepricingBill, parent) {}

TFrmBillChgPrice::TFrmBillChgPrice(stock::RepricingBill* bill, QWidget* parent)
    : TFrmStockBill(std::unique_ptr<stock::StockBill>(bill), &bill->header.date, parent),
      m_repricing(*bill) {
    setObjectName(QStringLiteral("FrmBillChgPrice"));
    // The re-priced quantity and cost sum come from the books, so the clerk cannot type them.
    ReadOnlyColumns = {QStringLiteral("RepricedQty"), QStringLiteral("CostSum")};
    stock::RepricingHeader& h = m_repricing.header;
    EditStorage = AddLookup(FieldAt("EditStorage", QStringLiteral("仓    库:"), 1, 0),
                            QStringLiteral("Storage"), h.storageCode, &h.storageName);
    SetStockStorage(EditStorage, h.storageCode);
    EditRemark = Fields.Text(FieldAt("EditRemark", QStringLiteral("备    注:"), 1, 1).Length(200),
                             h.remarks);
    HideChangeCommands();
}

void TFrmBillChgPrice::InitForm() {
    TFrmStockBill::InitForm();
    // Quantities use QuantDeci and money uses SumDeci, hence two separate calls.
    SetDecimalFields(Lines().lines(), {QStringLiteral("RepricedQty")}, Login().QuantDeci);
    SetDecimalFields(Lines().lines(), {QStringLiteral("CostSum")}, Login().SumDeci);
}
