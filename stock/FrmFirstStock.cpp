/*
 * Maintains opening-stock entries. A list window loads rows from the QueryFirstStock view under a
 * kept filter and shows their cost total. An edit dialog changes one entry's quantity, price,
 * amount and remark. Two condition dialogs build db::Condition filters, and a batch-entry dialog
 * holds a five-column goods grid. Edit and delete go through stock::OpeningStock on the shared
 * data connection, and the list actions call Reload with m_filterKept afterwards so the filter and
 * current row carry over. In the batch grid the name and amount cells follow the code, quantity
 * and price cells, and SaveClick gathers the non-empty lines for saveBatch, asking first whether
 * existing entries should be overwritten.
 */
#include "stock/FrmFirstStock.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "forms/MDIBase.h"
#include "masterdata/FrmFindGoodsA.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/MessageService.h"
#include "stock/HeaderPickers.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>

namespace {

// Data connection used by every query and OpeningStock object in this file.
const db::Connection& conn() {
    return DMData().Conn();
}

// A number field's value; false (with the message) when it holds no valid number.
bool numberOf(const QString& text, double* out) {
    // Blank or whitespace-only text counts as 0 and is accepted, so an empty quantity or price
    // saves as zero instead of being refused.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = 0;
        return true;
    }
    // Infinity and NaN are refused even when parseNumber accepts them.
    if (text::parseNumber(t, out) && std::isfinite(*out))
        return true;
    // The message quotes at most the first 40 characters of the trimmed input.
    ShowInfo(u'\'' + t.left(40) + QStringLiteral("' 不是有效的数值"));
    return false;
}

// Storage lookup field with the storage picker, shared by both condition dialogs and the batch
// entry.
TMyEdit* storageEdit(QWidget* parent) {
    return stock::lookupField("EditStorage", QStringLiteral("Storage"),
                              stock::storagePicker(parent), parent);
}

// The category field gets the object name EditGoods, which matches the member name both condition
// dialogs use for 商品类别.
TMyEdit* categoryEdit(QWidget* parent) {
    auto* e = new TMyEdit(parent);
    e->setObjectName(QStringLiteral("EditGoods"));
    e->Picker = stock::goodsCategoryPicker();
    return e;
}

// A 选择条件 dialog: its form, the storage the first row.
QFormLayout* conditionForm(QDialog* d, const char* name, QVBoxLayout** box, TMyEdit** storage) {
    // The outer box comes back through box so the caller can put its button row under the form.
    // The storage field comes back through storage so it lands directly in the caller's member.
    // Both pointers must be non-null.
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(QStringLiteral("选择条件"));
    *box = new QVBoxLayout(d);
    auto* form = new QFormLayout;
    (*box)->addLayout(form);
    *storage = storageEdit(d);
    form->addRow(QStringLiteral("仓   库："), *storage);
    return form;
}

// OK runs onOk, which decides whether the dialog accepts. Cancel always rejects.
void okCancel(QDialog* d, QBoxLayout* layout, const QString& ok, const QString& cancel,
              const std::function<void()>& onOk) {
    auto* bOk = MakeButton(QStringLiteral("BtSaveExit"), ok, d);
    auto* bCancel = MakeButton(QStringLiteral("BtCancelExit"), cancel, d);
    QObject::connect(bOk, &QPushButton::clicked, d, onOk);
    QObject::connect(bCancel, &QPushButton::clicked, d, &QDialog::reject);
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
    // The total label is appended to the window only when its layout is a QBoxLayout; otherwise it
    // stays unplaced.
    LbTotal = new QLabel(this);
    LbTotal->setObjectName(QStringLiteral("LbTotal"));
    LbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addWidget(LbTotal);
}

void TFrmFirstStock::InitForm() {
    TMDIBaseData::InitForm();
    // While OpeningStock reports locked, editing and deleting are disabled. EditRecord and
    // DeleteClick also check the buttons' enabled state, so calls that bypass the buttons are
    // blocked as well.
    const bool locked = stock::OpeningStock(conn()).locked();
    BtEdit->setEnabled(!locked);
    BtDelete->setEnabled(!locked);
    // The first load uses the default-constructed m_filterKept.
    Reload(m_filterKept);
}

// The filter is stored first so every later Reload reuses it. Afterwards the Sums column of all
// loaded rows is totalled and formatted with SumDeci. For example, rows of 10.5 and 2.25 with
// SumDeci 2 show 成本金额 ：12.75.
void TFrmFirstStock::Reload(const db::Condition& filter) {
    m_filterKept = filter;
    // The current Id must be read before OpenData replaces the rows. Afterwards it is located
    // again, so the cursor stays on the same entry.
    const qint64 keep = currentId();
    OpenData(QStringLiteral("select * from QueryFirstStock") + filter.whereClause() +
                 QStringLiteral(" order by Id"),
             filter.values());
    SetListFilter(filter);
    // An Id of 0 means there was no current row, so nothing is located.
    if (keep)
        Data().locate(QStringLiteral("Id"), {keep});
    double total = 0;
    for (int r = 0; r < Data().recordCount(); ++r)
        total += Data().valueAt(r, QStringLiteral("Sums")).toDouble();
    LbTotal->setText(QStringLiteral("成本金额 ：") + text::fixed(total, Login().SumDeci));
}

// Returns 0 when the dataset is inactive or has no current row, and callers treat 0 as "nothing
// selected". The const_cast is needed because Data() is non-const.
qint64 TFrmFirstStock::currentId() const {
    auto& rows = const_cast<TFrmFirstStock*>(this)->Data();
    return rows.isActive() && rows.currentRow() >= 0 ? rows.value(QStringLiteral("Id")).toLongLong()
                                                     : 0;
}

void TFrmFirstStock::AddRecord() {
    TFrmBillFirstStock batch(this);
    // The batch dialog runs modally. The list reloads whether the dialog saved or was closed.
    ui::DialogRunner::instance().exec(&batch);
    Reload(m_filterKept);
}

void TFrmFirstStock::EditRecord() {
    // The entry is fetched by the current Id, and the list reloads whatever the dialog's outcome.
    const stock::OpeningStock opening(conn());
    if (!BtEdit->isEnabled() || currentId() == 0)
        return;
    TFrmFirstStockEdit dlg(opening.entry(currentId()), this);
    ui::DialogRunner::instance().exec(&dlg);
    Reload(m_filterKept);
}

// The checks run in order: enabled button, a current row, the RDelete right, then the
// confirmation. Each one returns silently on failure except where its own call shows a message.
void TFrmFirstStock::DeleteClick() {
    if (!BtDelete->isEnabled() || currentId() == 0 ||
        !DMSystem().CheckRight(ModuleCode(), QStringLiteral("RDelete"), true))
        return;
    if (!ui::askOkCancel(QStringLiteral("询问"), QStringLiteral("是否删除此记录？")))
        return;
    // The Id is taken before prior() moves the cursor back one row. Reload then keeps that earlier
    // row current, so the cursor lands just above the deleted entry.
    const qint64 id = currentId();
    Data().prior();
    // The list reloads only when ShowOutcome returns true.
    if (TMDIBase::ShowOutcome(stock::OpeningStock(conn()).remove(id)))
        Reload(m_filterKept);
}

void TFrmFirstStock::FindClick() {
    // Finding requires the RBrow right. A cancelled condition dialog leaves the kept filter as it
    // was; an accepted one replaces it through Reload.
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
    // Each field is a plain line edit with its object name, added as one form row.
    auto field = [this, form](const char* name, const QString& caption, const QString& value) {
        auto* e = new QLineEdit(value, this);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(caption, e);
        return e;
    };
    const LoginContext& ctx = Login();
    EditGoods = field("EditGoods", QStringLiteral("商品编码:"), entry.goodsId);
    EditStorage = field("EditStorage", QStringLiteral("仓库编码:"), entry.storageNo);
    // Goods and storage are shown but cannot be changed. SaveClick writes by m_entry.id.
    EditGoods->setReadOnly(true);
    EditStorage->setReadOnly(true);
    EditQuantity =
        field("EditQuantity", QStringLiteral("数量:"), text::fixed(entry.quantity, ctx.QuantDeci));
    EditPrice = field("EditPrice", QStringLiteral("成本价:"), text::fixed(entry.price, 4));
    EditSum = field("EditSum", QStringLiteral("金额:"), text::fixed(entry.sums, 4));
    EditRemarks = field("EditRemarks", QStringLiteral("备注:"), entry.remark);
    EditRemarks->setMaxLength(200);
    // The amount follows quantity and price; it can also be typed.
    for (QLineEdit* e : {EditQuantity, EditPrice})
        connect(e, &QLineEdit::textEdited, this, [this] {
            // The amount is recalculated only while both fields parse. The product is rounded with
            // SumDeci and then shown with four decimals, so 3 × 2.5 shows 7.5000. Because only
            // textEdited triggers this, typing in the amount itself is not overwritten.
            double q = 0;
            double p = 0;
            if (text::parseNumber(EditQuantity->text(), &q) &&
                text::parseNumber(EditPrice->text(), &p))
                EditSum->setText(text::fixed(R(q * p, Login().SumDeci), 4));
        });
    okCancel(this, box, QStringLiteral("保存退出(&S)"), QStringLiteral("取消退出(&E)"),
             [this] { SaveClick(); });
}

void TFrmFirstStockEdit::SaveClick() {
    double q = 0;
    double p = 0;
    double s = 0;
    // Saving stops at the first field numberOf refuses, after its message has been shown. Empty
    // fields save as zero.
    if (!numberOf(EditQuantity->text(), &q) || !numberOf(EditPrice->text(), &p) ||
        !numberOf(EditSum->text(), &s))
        return;
    // The dialog accepts only when the edit succeeds; otherwise it stays open.
    if (TMDIBase::ShowOutcome(
            stock::OpeningStock(conn()).edit(m_entry.id, q, p, s, EditRemarks->text())))
        accept();
}

// ---- list condition

TFrmStockFirstCond1::TFrmStockFirstCond1(QWidget* parent) : TFrmBaseD(parent) {
    QVBoxLayout* box = nullptr;
    QFormLayout* form = conditionForm(this, "FrmStockFirstCond1", &box, &EditStorage);
    // The goods field looks up the Goods table on the shared connection.
    EditCode = new TMyEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditCode->TableName = QStringLiteral("Goods");
    EditCode->setAConnection(&conn());
    form->addRow(QStringLiteral("商   品："), EditCode);
    EditGoods = categoryEdit(this);
    form->addRow(QStringLiteral("商品类别："), EditGoods);
    // The storage and goods fields are settled before accepting so that WhereClause reads their
    // final Hint and text.
    okCancel(this, box, QStringLiteral("确定(&C)"), QStringLiteral("取消(&E)"), [this] {
        EditStorage->settle();
        EditCode->settle();
        accept();
    });
}

db::Condition TFrmStockFirstCond1::WhereClause() const {
    // The storage and goods are each passed by both Hint and typed text. The category's Hint is
    // used only while its text is non-empty, so a cleared category field does not filter.
    return stock::OpeningStock::filter(EditStorage->Hint(), EditStorage->text(), EditCode->Hint(),
                                       EditCode->text(),
                                       EditGoods->text().isEmpty() ? QString() : EditGoods->Hint());
}

// ---- batch fill condition

TFrmStockFirstCond::TFrmStockFirstCond(QWidget* parent) : TFrmBaseD(parent) {
    QVBoxLayout* box = nullptr;
    QFormLayout* form = conditionForm(this, "FrmStockFirstCond", &box, &EditStorage);
    // Code and name are plain text fields, not lookups; WhereClause matches them directly.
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
        // Only storage and supplier are settled here; the caller reads the storage through
        // StorageCode.
        EditStorage->settle();
        EditSupplier->settle();
        accept();
    });
}

db::Condition TFrmStockFirstCond::WhereClause() const {
    // Each non-empty field adds one AND term, so all fields empty give an empty condition. Storage
    // is not part of it.
    db::Condition c;
    if (!EditSupplier->text().isEmpty())
        c.andWith({QStringLiteral("(Supplier = ? or Supplier = ?)"),
                   {EditSupplier->Hint(), EditSupplier->text()}});
    if (!EditCode->text().trimmed().isEmpty())
        c.andWith(db::Condition::equals(QStringLiteral("Id"), EditCode->text().trimmed()));
    if (!EditName->text().trimmed().isEmpty())
        c.andWith(db::Condition::contains(QStringLiteral("Name"), EditName->text().trimmed()));
    // SortCode must start with the category's Hint, so categories whose codes begin with the
    // chosen code match too.
    if (!EditGoods->text().isEmpty() && !EditGoods->Hint().isEmpty())
        c.andWith(db::Condition::startsWith(QStringLiteral("SortCode"), EditGoods->Hint()));
    return c;
}

// ---- batch entry

TFrmBillFirstStock::TFrmBillFirstStock(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmBillFirstStock"));
    setWindowTitle(QStringLiteral("期初库存"));
    resize(720, 420);
    auto* box = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("期初库存"), this);
    caption->setAlignment(Qt::AlignCenter);
    box->addWidget(caption);
    auto* form = new QFormLayout;
    box->addLayout(form);
    EditStorage = storageEdit(this);
    form->addRow(QStringLiteral("仓  库:"), EditStorage);
    EditRemark = new QLineEdit(this);
    EditRemark->setObjectName(QStringLiteral("EditRemark"));
    EditRemark->setMaxLength(200);
    form->addRow(QStringLiteral("备  注:"), EditRemark);
    // The column order (0 code, 1 name, 2 quantity, 3 price, 4 amount) is relied on by
    // cellChanged, AddLine, putGoods and SaveClick.
    Grid = new QTableWidget(0, 5, this);
    Grid->setObjectName(QStringLiteral("DBGrid1"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("商品编码"), QStringLiteral("商品名称及规格"),
                                     QStringLiteral("数量"), QStringLiteral("单价"),
                                     QStringLiteral("金额")});
    Grid->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(Grid);
    BtFindGoods =
        MakeButton(QStringLiteral("BtFindGoods"), QStringLiteral("批量录入商品(&F)"), this);
    BtFindGoods->setToolTip(QStringLiteral("批量录入商品"));
    connect(BtFindGoods, &QPushButton::clicked, this, &TFrmBillFirstStock::FindGoodsClick);
    BtSave = MakeButton(QStringLiteral("BtSave"), QStringLiteral("保存(&S)"), this);
    connect(BtSave, &QPushButton::clicked, this, [this] {
        // The dialog closes only when SaveClick reports the batch written.
        if (SaveClick())
            accept();
    });
    auto* close = MakeButton(QStringLiteral("BtExit"), QStringLiteral("关闭(&E)"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    AddButtonRow(box, {BtFindGoods, BtSave, close});
    // These widgets route their keys through eventFilter for the Enter moves and the F-key
    // actions.
    for (QWidget* w : {static_cast<QWidget*>(EditStorage), static_cast<QWidget*>(EditRemark),
                       static_cast<QWidget*>(Grid)})
        w->installEventFilter(this);
    // Name and amount follow the code, quantity and price.
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int col) {
        // Blocking signals keeps the setText calls below from emitting cellChanged again and
        // recursing.
        const QSignalBlocker block(Grid);
        // Missing items are created on demand so that setText never runs on a null item.
        auto cell = [this, row](int c) {
            if (!Grid->item(row, c))
                Grid->setItem(row, c, new QTableWidgetItem);
            return Grid->item(row, c);
        };
        // The name is looked up again on every change in the code column.
        if (col == 0)
            cell(1)->setText(conn()
                                 .scalar(QStringLiteral("select Name from Goods where Id = ?"),
                                         {cell(0)->text().trimmed()})
                                 .toString());
        double q = 0;
        double p = 0;
        // The amount is recalculated only when the quantity or price column changed and both
        // parse. It is rounded and shown with SumDeci, unlike the edit dialog's four decimals.
        // Typing in the amount column leaves it alone.
        if ((col == 2 || col == 3) && text::parseNumber(cell(2)->text(), &q) &&
            text::parseNumber(cell(3)->text(), &p))
            cell(4)->setText(text::fixed(R(q * p, Login().SumDeci), Login().SumDeci));
    });
}

void TFrmBillFirstStock::AddLine(const QString& goodsId, double quantity, double price) {
    const int row = Grid->rowCount();
    Grid->insertRow(row);
    // All five items exist before any text is set. The name and amount cells lose ItemIsEditable.
    for (int c = 0; c < 5; ++c)
        Grid->setItem(row, c, new QTableWidgetItem);
    Grid->item(row, 1)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    Grid->item(row, 4)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // Each setText fires cellChanged. For AddLine("A1", 2, 3.5), the code fills the name, and once
    // the price is set the amount becomes 7.00 with SumDeci 2.
    Grid->item(row, 0)->setText(goodsId);  // the name follows
    Grid->item(row, 2)->setText(text::shortest(quantity));
    Grid->item(row, 3)->setText(text::shortest(price));
    Grid->setCurrentCell(row, 0);
}

void TFrmBillFirstStock::putGoods(int row, const QString& goodsId, double quantity) {
    // The price is the goods item's InPrice, rounded to PriceDeci.
    const double price =
        R(conn()
              .scalar(QStringLiteral("select InPrice from Goods where Id = ?"), {goodsId})
              .toDouble(),
          Login().PriceDeci);
    // The given row is reused only when it exists and its code cell is empty; otherwise a new line
    // is appended.
    if (row < 0 || row >= Grid->rowCount() || !Grid->item(row, 0) ||
        !Grid->item(row, 0)->text().trimmed().isEmpty()) {
        AddLine(goodsId, quantity, price);
        return;
    }
    // Quantity and price are set before the code, so the amount is computed first and the name
    // lookup comes last.
    Grid->item(row, 2)->setText(text::shortest(quantity));
    Grid->item(row, 3)->setText(text::shortest(price));
    Grid->item(row, 0)->setText(goodsId);
}

void TFrmBillFirstStock::PickGoods() {
    // The storage is settled first so the picker gets the chosen storage's Hint as Warehouse.
    EditStorage->settle();
    TFrmFindGoodsA picker(this);
    picker.Warehouse = EditStorage->Hint();
    if (ui::DialogRunner::instance().exec(&picker) != QDialog::Accepted)
        return;
    int row = Grid->currentRow();
    // With ChoiceKind 1 every ticked id comes in with quantity 0; otherwise only SelectedId comes
    // in, with quantity 1. Empty ids are skipped.
    const QStringList picked =
        picker.ChoiceKind == 1 ? picker.TickedIds() : QStringList{picker.SelectedId};
    for (const QString& id : picked) {
        if (id.isEmpty())
            continue;
        putGoods(row, id, picker.ChoiceKind == 1 ? 0 : 1);
        // Only the first picked item may fill the current row.
        row = -1;  // the rest go into new lines
    }
    Grid->setFocus();
}

void TFrmBillFirstStock::FindGoodsClick() {
    TFrmStockFirstCond cond(this);
    if (ui::DialogRunner::instance().exec(&cond) != QDialog::Accepted)
        return;
    // The storage comes from the condition dialog and the remark is cleared. Lines already in the
    // grid stay, and matching goods are appended with quantity 0 at their unrounded InPrice.
    EditStorage->setValue({cond.StorageCode(), cond.EditStorage->value().name});
    EditRemark->clear();
    const db::Condition where = cond.WhereClause();
    QSqlQuery q = conn().exec(QStringLiteral("select Id, InPrice from Goods") +
                                  where.whereClause() + QStringLiteral(" order by Id"),
                              where.values());
    // Repainting is suspended during the fill, but cellChanged still runs for every line, so each
    // line costs its own name query.
    Grid->setUpdatesEnabled(false);
    while (q.next())
        AddLine(q.value(0).toString(), 0, q.value(1).toDouble());
    Grid->setUpdatesEnabled(true);
    if (Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 2);
    Grid->setFocus();
}

bool TFrmBillFirstStock::eventFilter(QObject* o, QEvent* e) {
    // Only key presses are handled here; a handled key returns true and is consumed.
    if (e->type() != QEvent::KeyPress)
        return TFrmBaseD::eventFilter(o, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Enter in the storage settles it and moves to the remark.
    if (o == EditStorage && IsEnterKey(e)) {
        EditStorage->settle();
        EditRemark->setFocus();
        return true;
    }
    // Enter in the remark makes sure at least one line exists, then goes to the code cell of the
    // last line.
    if (o == EditRemark && IsEnterKey(e)) {
        if (Grid->rowCount() == 0)
            AddLine({}, 0, 0);
        Grid->setFocus();
        Grid->setCurrentCell(Grid->rowCount() - 1, 0);
        return true;
    }
    if (o == Grid) {  // an open cell editor takes its keys itself
        // F5 or "+" opens the picker only in the code column.
        if ((key == Qt::Key_F5 || key == Qt::Key_Plus) && Grid->currentColumn() == 0) {
            PickGoods();
            return true;
        }
        if (key == Qt::Key_F4) {
            AddLine({}, 0, 0);
            return true;
        }
        // F3 asks before removing the current row. The key is consumed either way.
        if (key == Qt::Key_F3 && Grid->currentRow() >= 0) {
            if (ui::askOkCancel(QStringLiteral("提示！"), QStringLiteral("是否确定删除此记录？"),
                                false))
                Grid->removeRow(Grid->currentRow());
            return true;
        }
    }
    return TFrmBaseD::eventFilter(o, e);
}

bool TFrmBillFirstStock::SaveClick() {
    // The storage is settled so that its Hint below is the chosen one.
    EditStorage->settle();
    QList<stock::OpeningLine> lines;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        auto text = [this, r](int c) {
            return Grid->item(r, c) ? Grid->item(r, c)->text().trimmed() : QString();
        };
        if (text(0).isEmpty())
            continue;  // a line without goods is no line
        stock::OpeningLine l;
        l.goodsId = text(0);
        // Any unparsable number aborts the whole save before anything is written.
        if (!numberOf(text(2), &l.quantity) || !numberOf(text(3), &l.price))
            return false;
        // An empty amount is computed as quantity × price at SumDeci; a typed amount is kept as
        // entered.
        if (text(4).isEmpty())
            l.sums = R(l.quantity * l.price, Login().SumDeci);
        else if (!numberOf(text(4), &l.sums))
            return false;
        lines << l;
    }
    const stock::OpeningStock opening(conn());
    const QString storage = EditStorage->Hint();
    bool overwrite = false;
    // The overwrite question is asked only for a chosen storage, an unlocked opening stock and
    // lines that existing() reports. Otherwise, or on No, overwrite stays false.
    if (!storage.isEmpty() && !opening.locked() && !opening.existing(storage, lines).isEmpty())
        overwrite = ui::askYesNo(QStringLiteral("提示！"),
                                 QStringLiteral("如果同仓库同商品数据,是否覆盖以前的数据？"));
    return TMDIBase::ShowOutcome(opening.saveBatch(storage, EditRemark->text(), lines, overwrite));
}
