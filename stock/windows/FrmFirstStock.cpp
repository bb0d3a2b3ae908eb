/*
 * Implements the opening-stock (期初库存) screens. A list window shows the QueryFirstStock rows under
 * a kept filter, with a cost total. It routes delete and find through stock::OpeningStock and
 * blocks editing once that store reports itself locked. A single-entry edit dialog changes
 * quantity, price, amount and remark. Two condition dialogs build the list filter and the goods
 * filter for batch filling. A batch window, built on the stock bill window with no number or date,
 * fills goods by that condition into lines under one storage.
 */
#include "stock/windows/FrmFirstStock.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "forms/MDIBase.h"
#include "masterdata/windows/FrmFindGoodsA.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"
#include "stock/windows/HeaderPickers.h"

#include <QAction>
#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace {

const db::Connection& conn() {
    return DMData().Conn();
}

// A number field's value; false (with the message) when it holds no valid number.
bool numberOf(const QString& text, double* out) {
    // Blank counts as zero, so an empty field is saved as 0 rather than refused.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = 0;
        return true;
    }
    // Infinite or NaN results are refused, as text that does not parse is.
    if (text::parseNumber(t, out) && std::isfinite(*out))
        return true;
    // The message quotes at most 40 characters of the trimmed text.
    ShowInfo(u'\'' + t.left(40) + QStringLiteral("' 不是有效的数值"));
    return false;
}

TMyEdit* storageEdit(QWidget* parent) {
    return stock::lookupField("EditStorage", QStringLiteral("Storage"),
                              stock::storagePicker(parent), parent);
}

TMyEdit* categoryEdit(QWidget* parent) {
    auto* e = new TMyEdit(parent);
    e->setObjectName(QStringLiteral("EditGoods"));
    e->Picker = stock::goodsCategoryPicker();
    return e;
}

// A 选择条件 dialog: its form, the storage the first row.
QFormLayout* conditionForm(QDialog* d, const char* name, QVBoxLayout** box, TMyEdit** storage) {
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(QStringLiteral("选择条件"));
    *box = new QVBoxLayout(d);
    auto* form = new QFormLayout;
    (*box)->addLayout(form);
    *storage = storageEdit(d);
    form->addRow(QStringLiteral("仓   库："), *storage);
    return form;
}

void okCancel(QDialog* d, QBoxLayout* layout, const QString& ok, const QString& cancel,
              const std::function<void()>& onOk) {
    auto* bOk = MakeButton(QStringLiteral("BtSaveExit"), ok, d);
    auto* bCancel = MakeButton(QStringLiteral("BtCancelExit"), cancel, d);
    QObject::connect(bOk, &QPushButton::clicked, d, onOk);
    QObject::connect(bCancel, &QPushButton::clicked, d, &QDialog::reject);
    // OK runs onOk, which decides when to accept, while cancel always rejects.
    AddButtonRow(layout, {bOk, bCancel});
}

}  // namespace

// ---- list

TFrmFirstStock::TFrmFirstStock(QWidget* parent)
    : TMDIBaseData(QStringLiteral("FrmFirstStock"), parent) {
    setObjectName(QStringLiteral("FrmFirstStock"));
    setWindowTitle(QStringLiteral("期初库存"));
    ReportFile = QStringLiteral("FirstStock.rmf");
    HelpTopic = QStringLiteral("qckc.htm");
    BtPrint->setVisible(false);
    BtInterface->setVisible(false);
    ChkAdd->setVisible(false);
    // Deleting and finding go through the opening-stock rules, not the plain table's.
    disconnect(BtDelete, &QToolButton::clicked, this, nullptr);
    disconnect(BtFind, &QToolButton::clicked, this, nullptr);
    connect(BtDelete, &QToolButton::clicked, this, &TFrmFirstStock::DeleteClick);
    connect(BtFind, &QToolButton::clicked, this, &TFrmFirstStock::FindClick);
    LbTotal = new QLabel(this);
    LbTotal->setObjectName(QStringLiteral("LbTotal"));
    LbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addWidget(LbTotal);
}

void TFrmFirstStock::InitForm() {
    TMDIBaseData::InitForm();
    // A locked opening stock leaves the list browsable but disables edit and delete, and
    // EditRecord and DeleteClick check those states.
    const bool locked = stock::OpeningStock(conn()).locked();
    BtEdit->setEnabled(!locked);
    BtDelete->setEnabled(!locked);
    // m_filterKept is empty at first, so the first showing lists all entries.
    Reload(m_filterKept);
}

void TFrmFirstStock::Reload(const db::Condition& filter) {
    // Kept so that every later reload (after add, edit or delete) uses the same filter.
    m_filterKept = filter;
    // The current Id is taken before reopening and located again afterwards; 0 means no row, and
    // then nothing is located.
    const qint64 keep = currentId();
    OpenData(QStringLiteral("select * from QueryFirstStock") + filter.whereClause() +
                 QStringLiteral(" order by Id"),
             filter.values());
    SetListFilter(filter);
    // Every figure at the account's decimals, as the total below.
    const LoginContext& ctx = Login();
    SetDecimalFields(Data(), {QStringLiteral("Quantity")}, ctx.QuantDeci);
    SetDecimalFields(Data(), {QStringLiteral("Price")}, ctx.PriceDeci);
    SetDecimalFields(Data(), {QStringLiteral("Sums")}, ctx.SumDeci);
    if (keep)
        Data().locate(QStringLiteral("Id"), {keep});
    double total = 0;
    // The total is the sum of Sums over all loaded rows, so it follows the filter and not only the
    // visible rows.
    for (int r = 0; r < Data().recordCount(); ++r)
        total += Data().valueAt(r, QStringLiteral("Sums")).toDouble();
    LbTotal->setText(QStringLiteral("成本金额 ：") + text::fixed(total, Login().SumDeci));
}

qint64 TFrmFirstStock::currentId() const {
    auto& rows = const_cast<TFrmFirstStock*>(this)->Data();
    // Returns 0 when the set is closed or has no current row; the callers treat 0 as nothing
    // chosen.
    return rows.isActive() && rows.currentRow() >= 0 ? rows.value(QStringLiteral("Id")).toLongLong()
                                                     : 0;
}

void TFrmFirstStock::AddRecord() {
    TFrmBillFirstStock batch(this);
    ui::DialogRunner::instance().exec(&batch);
    // Reloads whether or not the batch was saved.
    Reload(m_filterKept);
}

void TFrmFirstStock::EditRecord() {
    const stock::OpeningStock opening(conn());
    // The disabled state from InitForm also blocks a double click or other path that reaches
    // EditRecord.
    if (!BtEdit->isEnabled() || currentId() == 0)
        return;
    TFrmFirstStockEdit dlg(opening.entry(currentId()), this);
    ui::DialogRunner::instance().exec(&dlg);
    Reload(m_filterKept);
}

void TFrmFirstStock::DeleteClick() {
    // Requires the RDelete right on this module as well as an enabled button and a current row.
    if (!BtDelete->isEnabled() || currentId() == 0 ||
        !DMSystem().CheckRight(ModuleCode(), QStringLiteral("RDelete"), true))
        return;
    if (!ui::askOkCancel(QStringLiteral("询问"), QStringLiteral("是否删除此记录？")))
        return;
    // The Id is read before prior() moves the cursor, so the right entry is removed.
    const qint64 id = currentId();
    // After the move, Reload's currentId() is the previous row, so the cursor lands there once the
    // deleted row is gone.
    Data().prior();
    // The list is reloaded only when the removal's outcome is reported as success.
    if (TMDIBase::ShowOutcome(stock::OpeningStock(conn()).remove(id)))
        Reload(m_filterKept);
}

void TFrmFirstStock::FindClick() {
    if (!DMSystem().CheckRight(ModuleCode(), QStringLiteral("RBrow"), true))
        return;
    TFrmStockFirstCond1 cond(this);
    if (ui::DialogRunner::instance().exec(&cond) == QDialog::Accepted)
        Reload(cond.WhereClause());
}

// ---- edit dialog

TFrmFirstStockEdit::TFrmFirstStockEdit(const stock::OpeningEntry& entry, QWidget* parent)
    : TFrmBaseD(parent), m_entry(entry) {
    setObjectName(QStringLiteral("FrmFirstStockEdit"));
    setWindowTitle(QStringLiteral("期初库存"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    box->addLayout(form);
    auto field = [this, form](const char* name, const QString& caption, const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, e);
        return e;
    };
    const LoginContext& ctx = Login();
    EditGoods = field("EditGoods", QStringLiteral("商品编码:"), entry.goodsId);
    EditStorage = field("EditStorage", QStringLiteral("仓库编码:"), entry.storageNo);
    // Goods and storage identify the entry and are shown but never changed here.
    EditGoods->setReadOnly(true);
    EditStorage->setReadOnly(true);
    EditQuantity =
        field("EditQuantity", QStringLiteral("数量:"), text::fixed(entry.quantity, ctx.QuantDeci));
    EditPrice =
        field("EditPrice", QStringLiteral("成本价:"), text::fixed(entry.price, ctx.PriceDeci));
    EditSum = field("EditSum", QStringLiteral("金额:"), text::fixed(entry.sums, ctx.SumDeci));
    EditRemarks = field("EditRemarks", QStringLiteral("备注:"), entry.remark);
    EditRemarks->setMaxLength(200);
    // The amount follows quantity and price; it can also be typed.
    for (QLineEdit* e : {EditQuantity, EditPrice})
        connect(e, &QLineEdit::textEdited, this, [this] {
            double q = 0;
            double p = 0;
            // When either field does not parse, the amount is left as it was.
            if (text::parseNumber(EditQuantity->text(), &q) &&
                text::parseNumber(EditPrice->text(), &p))
                EditSum->setText(text::fixed(R(q * p, Login().SumDeci), Login().SumDeci));
        });
    okCancel(this, box, QStringLiteral("保存退出(&S)"), QStringLiteral("取消退出(&E)"),
             [this] { SaveClick(); });
}

void TFrmFirstStockEdit::SaveClick() {
    double q = 0;
    double p = 0;
    double s = 0;
    // Each field stops the save with its own message at the first invalid number, in the order
    // quantity, price, amount.
    if (!numberOf(EditQuantity->text(), &q) || !numberOf(EditPrice->text(), &p) ||
        !numberOf(EditSum->text(), &s))
        return;
    if (TMDIBase::ShowOutcome(
            stock::OpeningStock(conn()).edit(m_entry, q, p, s, EditRemarks->text())))
        accept();
}

// ---- list condition

TFrmStockFirstCond1::TFrmStockFirstCond1(QWidget* parent) : TFrmBaseD(parent) {
    QVBoxLayout* box = nullptr;
    QFormLayout* form = conditionForm(this, "FrmStockFirstCond1", &box, &EditStorage);
    EditCode = new TMyEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->TableName = QStringLiteral("Goods");
    EditCode->setAConnection(&conn());
    form->addRow(QStringLiteral("商   品："), EditCode);
    EditGoods = categoryEdit(this);
    form->addRow(QStringLiteral("商品类别："), EditGoods);
    okCancel(this, box, QStringLiteral("确定(&C)"), QStringLiteral("取消(&E)"), [this] {
        // settle runs before accept so that each field's hint matches its text when WhereClause
        // reads it.
        EditStorage->settle();
        EditCode->settle();
        accept();
    });
}

db::Condition TFrmStockFirstCond1::WhereClause() const {
    return stock::OpeningStock::filter(EditStorage->Hint(), EditStorage->text(), EditCode->Hint(),
                                       EditCode->text(),
                                       EditGoods->text().isEmpty() ? QString() : EditGoods->Hint());
}

// ---- batch fill condition

TFrmStockFirstCond::TFrmStockFirstCond(QWidget* parent) : TFrmBaseD(parent) {
    QVBoxLayout* box = nullptr;
    QFormLayout* form = conditionForm(this, "FrmStockFirstCond", &box, &EditStorage);
    EditCode = new QLineEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    form->addRow(QStringLiteral("商品编码："), EditCode);
    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    form->addRow(QStringLiteral("商品名称："), EditName);
    EditGoods = categoryEdit(this);
    form->addRow(QStringLiteral("商品类别："), EditGoods);
    EditSupplier = new TMyEdit(this);
    EditSupplier->setObjectName(QStringLiteral("EditSupplier"));
    EditSupplier->TableName = QStringLiteral("Supplier");
    EditSupplier->setAConnection(&conn());
    form->addRow(QStringLiteral("供应商："), EditSupplier);
    okCancel(this, box, QStringLiteral("确定(&C)"), QStringLiteral("取消(&E)"), [this] {
        EditStorage->settle();
        // Only the storage and supplier lookups are settled; the code and name are plain texts
        // read as typed.
        EditSupplier->settle();
        accept();
    });
}

db::Condition TFrmStockFirstCond::WhereClause() const {
    db::Condition c;
    if (!EditSupplier->text().isEmpty())
        c.andWith({QStringLiteral("(Supplier = ? or Supplier = ?)"),
                   {EditSupplier->Hint(), EditSupplier->text()}});
    if (!EditCode->text().trimmed().isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("Id"), EditCode->text().trimmed()));
    if (!EditName->text().trimmed().isEmpty())
        c.andWith(db::Condition::contains(QStringLiteral("Name"), EditName->text().trimmed()));
    if (!EditGoods->text().isEmpty() && !EditGoods->Hint().isEmpty())
        c.andWith(db::Condition::startsWith(QStringLiteral("SortCode"), EditGoods->Hint()));
    return c;
}

// ---- batch entry

TFrmBillFirstStock::TFrmBillFirstStock(QWidget* parent)
    : TFrmBillFirstStock(new stock::OpeningStockBatch, parent) {}

TFrmBillFirstStock::TFrmBillFirstStock(stock::OpeningStockBatch* batch, QWidget* parent)
    : TFrmStockBill(std::unique_ptr<stock::OpeningStockBatch>(batch), nullptr, parent),
      m_opening(*batch) {
    setObjectName(QStringLiteral("FrmBillFirstStock"));
    setWindowTitle(QStringLiteral("期初库存"));
    const std::pair<const char*, std::pair<QString, int>> columns[] = {
        {"GoodsId", {QStringLiteral("商品编码"), 90}},
        {"GoodsName", {QStringLiteral("商品名称及规格"), 190}},
        {"Unit", {QStringLiteral("单位"), 50}},
        {"Quantity", {QStringLiteral("数量"), 80}},
        {"Price", {QStringLiteral("单价"), 80}},
        {"Sums", {QStringLiteral("金额"), 100}}};
    // Builds the fixed grid columns, in order, from the table above, giving each its code, caption
    // and width.
    for (const auto& [field, shown] : columns) {
        LayoutColumn c;
        c.code = QString::fromLatin1(field);
        c.caption = shown.first;
        c.width = shown.second;
        FixedColumns << c;
    }
    // No number and no date: the entries are opening figures, not a bill.
    for (QWidget* w : {static_cast<QWidget*>(EditNo), static_cast<QWidget*>(DateTime)}) {
        w->setVisible(false);
        // Labels are found by buddy, so each hidden field's caption goes with it.
        for (QLabel* l : Panel1->findChildren<QLabel*>())
            if (l->buddy() == w)
                l->setVisible(false);
    }
    EditStorage = AddLookup(FieldAt("EditStorage", QStringLiteral("仓  库:"), 1, 0),
                            QStringLiteral("Storage"), m_opening.header.storageNo);
    // The storage picked here also becomes the stock storage for the lines.
    SetStockStorage(EditStorage, m_opening.header.storageNo);
    EditRemark = Fields.Text(FieldAt("EditRemark", QStringLiteral("备  注:"), 1, 1).Length(200),
                             m_opening.header.remark);
    for (QToolButton* b : {BtInterface, BtFirst, BtPrior, BtNext, BtLast, BtFind})
        b->setVisible(false);
    for (QAction* a : ToolBar1->actions())
        if (QWidget* b = ToolBar1->widgetForAction(a); b == BtEdit || b == BtDelete || b == BtPrint)
            a->setVisible(false);
    BtFindGoods = new QToolButton(Panel5);
    BtFindGoods->setObjectName(QStringLiteral("BtFindGoods"));
    BtFindGoods->setText(QStringLiteral("批量录入商品(&F)"));
    BtFindGoods->setToolTip(QStringLiteral("批量录入商品"));
    BtFindGoods->setFocusPolicy(Qt::NoFocus);
    static_cast<QBoxLayout*>(Panel5->layout())->addWidget(BtFindGoods);
    connect(BtFindGoods, &QToolButton::clicked, this, &TFrmBillFirstStock::FindGoodsClick);
}

QString TFrmBillFirstStock::SavedText() const {
    QString text = QStringLiteral("期初库存已存盘: 仓库 %1, %2 种商品")
                       .arg(m_opening.savedBillNo())
                       .arg(m_opening.savedLines());
    // Entries that already existed and were not overwritten are listed by code, separated by
    // commas.
    if (!m_opening.skipped().isEmpty())
        text += QStringLiteral(", 已有数据未覆盖: ") + m_opening.skipped().join(u',');
    return text;
}

void TFrmBillFirstStock::InitForm() {
    TFrmStockBill::InitForm();
    // The batch starts at once.
    BtAddClick();
}

void TFrmBillFirstStock::FindGoodsClick() {
    // Filling needs the bill in Add state, so the lines can be taken in.
    if (BillState() != bill::State::Add) {
        ShowInfo(QStringLiteral("请先按新增!"));
        return;
    }
    TFrmStockFirstCond cond(this);
    if (ui::DialogRunner::instance().exec(&cond) != QDialog::Accepted)
        return;
    // The condition's storage replaces the header's, and the remark is cleared before the header
    // is shown again.
    m_opening.header.storageNo = cond.StorageCode();
    m_opening.header.remark.clear();
    ShowHeader();
    // The lines come from the goods the condition matches; the totals are then recomputed and the
    // cursor moved to quantity for typing.
    m_opening.fillGoods(cond.WhereClause());
    RefreshTotals();
    FocusColumn(QStringLiteral("Quantity"));
}
