/*
 * Condition dialogs for the stock reports, plus the price-basis dialog. The base lays out labelled
 * edits in a grid and registers typed edits with LookUpTyped. A picker, or a single lookup match,
 * puts display text in the edit and the code in its tool tip; editing by hand clears the tip. 确定
 * runs BtConfirmClick, which settles the registered edits in order and stops at the first that
 * fails. Only then does it store Build()'s condition in WhereClause and accept. Each subclass
 * builds its condition from picked values handed to a reports function.
 */
#include "reports/windows/FrmStockCond.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmStorageData.h"
#include "platform/windows/DialogRunner.h"
#include "reports/ReportCondition.h"
#include "reports/windows/ReportPickers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

using reports::pickInto;

namespace reports {

// Settles one edit's typed text against the rows of table. It returns whether the dialog may go
// on.
bool settleTyped(QLineEdit* edit, const QString& table, bool severalStay) {
    const QString typed = edit->text().trimmed();
    // There is nothing to settle for an empty edit, or for one whose tool tip already holds a code
    // from a picker or an earlier lookup.
    if (typed.isEmpty() || !edit->toolTip().isEmpty())
        return true;
    QList<LookUp> rows;
    try {
        rows = TypedRows(DMData().Conn(), table, typed);
    } catch (const db::DbError& e) {
        ShowInfo(e.message());
        return false;
    }
    // For exactly one match, the edit shows the match's name, or its code when the name is empty,
    // and the tip gets the code. A later 确定 then skips this edit.
    if (rows.size() == 1) {
        edit->setText(rows.first().name.isEmpty() ? rows.first().code : rows.first().name);
        edit->setToolTip(rows.first().code);
        return true;
    }
    // Several matches pass when severalStay is set. The typed text stays with an empty tip, and
    // the condition builder receives it as typed.
    if (rows.size() > 1 && severalStay)
        return true;
    // A table missing from this map is named by its own table string in the message.
    static const QHash<QString, QString> names = {
        {QStringLiteral("Storage"), QStringLiteral("仓库")},
        {QStringLiteral("Goods"), QStringLiteral("商品")},
        {QStringLiteral("Supplier"), QStringLiteral("供应商")},
        {QStringLiteral("Client"), QStringLiteral("客户")}};
    const QString what = names.value(table, table);
    // The message depends on the failure: no match, or several matches when severalStay is false.
    ShowInfo(rows.isEmpty() ? QStringLiteral("%1\"%2\"不存在,请重新输入或按…选择!").arg(what, typed)
                            : QStringLiteral("有多个%1与\"%2\"相符,请按…选择!").arg(what, typed));
    // Focus returns with the text selected so the user can retype or use the … picker.
    edit->setFocus();
    edit->selectAll();
    return false;
}

}  // namespace reports

TFrmStockCondBase::TFrmStockCondBase(const QString& name, QWidget* parent) : TFrmBaseCond(parent) {
    setObjectName(name);
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // Any direct clicked-to-accept link is dropped, so only BtConfirmClick decides whether the
    // dialog closes.
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmStockCondBase::BtConfirmClick);
    // Panel1 takes this grid. AddEdit and subclasses place every field in it.
    Grid = new QGridLayout(Panel1);
}

QLineEdit* TFrmStockCondBase::AddEdit(const QString& label, const QString& name,
                                      const QString& buttonName, QPushButton** button) {
    // Each call appends a row below those already laid out, so fields stack in the order they are
    // added.
    const int row = Grid->rowCount();
    Grid->addWidget(new QLabel(label, Panel1), row, 0);
    auto* edit = new QLineEdit(Panel1);
    edit->setObjectName(name);
    Grid->addWidget(edit, row, 1);
    // textEdited fires only on user edits, not on setText. Typing therefore drops a picked code,
    // but filling the edit from code keeps it.
    connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setToolTip({}); });
    // A null button pointer gives an edit with no picker, as for the bill number.
    if (button) {
        *button = MakeButton(buttonName, QStringLiteral("…"), Panel1);
        (*button)->setFixedWidth(24);
        Grid->addWidget(*button, row, 2);
    }
    return edit;
}

void TFrmStockCondBase::AddGoods() {
    EditGoods = AddEdit(QStringLiteral("商  品："), QStringLiteral("EditGoods"),
                        QStringLiteral("SpeedButton2"), &SpeedButton2);
    reports::makeGoodsRadios(Panel1, &Radio1, &Radio2);
    auto* radios = new QHBoxLayout;
    radios->addWidget(Radio1);
    radios->addWidget(Radio2);
    // The radios go on their own row in the edit column, under the goods edit.
    Grid->addLayout(radios, Grid->rowCount(), 1);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmStockCondBase::pickGoods);
    LookUpTyped(EditGoods, QStringLiteral("Goods"));
    // Back to goods codes: the category chosen before means nothing there.
    connect(Radio1, &QRadioButton::clicked, this, [this] {
        EditGoods->clear();
        EditGoods->setToolTip({});
    });
}

void TFrmStockCondBase::InitForm() {
    TFrmBaseCond::InitForm();
}

void TFrmStockCondBase::pickGoods() {
    // The picker is told whether to pick a category (Radio2) or a goods item.
    reports::pickGoodsInto(this, EditGoods, Radio2->isChecked());
}

void TFrmStockCondBase::PickStorage(QLineEdit* edit) {
    pickInto<TFrmFindStorage>(this, edit);
    edit->setFocus();
}

// A null edit gives an empty PickedValue. This lets Input read storage edits a dialog never
// created, such as EditStorage in a transfer dialog.
reports::PickedValue TFrmStockCondBase::Picked(const QLineEdit* edit) const {
    return edit ? reports::PickedValue{edit->text(), edit->toolTip()} : reports::PickedValue{};
}

void TFrmStockCondBase::LookUpTyped(QLineEdit* edit, const QString& table) {
    // Registration order is the order BtConfirmClick checks the edits in, so the first failing one
    // gets focus.
    m_typed.append({edit, table});
}

void TFrmStockCondBase::BtConfirmClick() {
    for (const auto& [edit, table] : m_typed) {
        // Only the goods edit lets several matches stand; storages and suppliers must match
        // exactly one row.
        const bool goods = edit == EditGoods;
        // A category chosen by its tree; several goods of a name or pinyin code all count.
        if (goods && Radio2->isChecked())
            continue;
        if (!reports::settleTyped(edit, table, goods))
            return;
    }
    // WhereClause is set only after every edit has settled, so a refused 确定 leaves it unchanged.
    WhereClause = Build();
    accept();
}

TFrmStockCond::TFrmStockCond(QWidget* parent)
    : TFrmStockCondBase(QStringLiteral("FrmStockCond"), parent) {
    AddGoods();
    EditStorage = AddEdit(QStringLiteral("仓  库："), QStringLiteral("EditStorage"),
                          QStringLiteral("SpeedButton4"), &SpeedButton4);
    // The quantity row is built by hand because it pairs a sign box with a number edit instead of
    // a picker.
    const int row = Grid->rowCount();
    Grid->addWidget(new QLabel(QStringLiteral("库存数量:"), Panel1), row, 0);
    auto* qty = new QHBoxLayout;
    CmbSign = new QComboBox(Panel1);
    CmbSign->setObjectName(QStringLiteral("CmbSign"));
    // The empty first item means no quantity test. Input maps 大于 to > and 小于 to <.
    CmbSign->addItems({QString(), QStringLiteral("大于"), QStringLiteral("小于")});
    qty->addWidget(CmbSign);
    EditQty = new QLineEdit(Panel1);
    EditQty->setObjectName(QStringLiteral("EditQty"));
    // Only a number reaches the condition.
    auto* number = new QDoubleValidator(EditQty);
    number->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes '.' the decimal point, matching the C-locale parse in Input.
    number->setLocale(QLocale::c());
    EditQty->setValidator(number);
    qty->addWidget(EditQty);
    Grid->addLayout(qty, row, 1);
    EditSupplier = AddEdit(QStringLiteral("供应商:"), QStringLiteral("EditSupplier"),
                           QStringLiteral("SpeedButton1"), &SpeedButton1);
    SpeedButton1->setToolTip(QStringLiteral("点击按钮或按+/F5键选择设定数据"));
    LookUpTyped(EditStorage, QStringLiteral("Storage"));
    LookUpTyped(EditSupplier, QStringLiteral("Supplier"));
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { PickStorage(EditStorage); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        pickInto<TFrmFindSupplier>(this, EditSupplier, true);
        EditSupplier->setFocus();
    });
    resize(400, 240);
}

reports::StockConditionInput TFrmStockCond::Input() const {
    reports::StockConditionInput in;
    in.goods = Picked(EditGoods);
    in.goodsByCategory = Radio2->isChecked();
    in.storage = Picked(EditStorage);
    // Any other sign text, including the empty item, leaves sign unset.
    if (CmbSign->currentText() == u"大于")
        in.sign = QStringLiteral(">");
    else if (CmbSign->currentText() == u"小于")
        in.sign = QStringLiteral("<");
    bool ok = false;
    // Empty or unparsable text leaves quantity unset. A parsed value that is not finite is dropped
    // as well.
    const double q = QLocale::c().toDouble(EditQty->text().trimmed(), &ok);
    if (ok && std::isfinite(q))
        in.quantity = q;
    in.supplier = Picked(EditSupplier);
    return in;
}

db::Condition TFrmStockCond::Build() const {
    return reports::StockCondition(Input());
}

TFrmStockBillCond::TFrmStockBillCond(bool transfer, QWidget* parent)
    : TFrmStockCondBase(
          transfer ? QStringLiteral("FrmMoveCondDlt") : QStringLiteral("FrmStockCondDlt"), parent),
      m_transfer(transfer) {
    // The dates get row 0 of the grid explicitly, and the AddEdit calls after them append below
    // it.
    DateFrom = MakeDateEdit(QStringLiteral("DateFrom"), Panel1);
    DateTo = MakeDateEdit(QStringLiteral("DateTo"), Panel1);
    Grid->addWidget(new QLabel(QStringLiteral("日期从："), Panel1), 0, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(DateFrom);
    period->addWidget(new QLabel(QStringLiteral("到"), Panel1));
    period->addWidget(DateTo);
    Grid->addLayout(period, 0, 1);
    EditBillNo = AddEdit(QStringLiteral("单  号："), QStringLiteral("EditBillNo"), {}, nullptr);
    AddGoods();
    // A transfer dialog gets outgoing and incoming storage edits and leaves EditStorage null.
    // Otherwise there is one storage edit, and EditStorage1 and EditStorage2 stay null.
    if (transfer) {
        QPushButton* b4 = nullptr;
        EditStorage1 = AddEdit(QStringLiteral("调出仓："), QStringLiteral("EditStorage1"),
                               QStringLiteral("SpeedButton4"), &b4);
        SpeedButton4 = b4;
        EditStorage2 = AddEdit(QStringLiteral("调入仓："), QStringLiteral("EditStorage2"),
                               QStringLiteral("SpeedButton1"), &SpeedButton1);
        connect(SpeedButton4, &QPushButton::clicked, this, [this] { PickStorage(EditStorage1); });
        connect(SpeedButton1, &QPushButton::clicked, this, [this] { PickStorage(EditStorage2); });
        LookUpTyped(EditStorage1, QStringLiteral("Storage"));
        LookUpTyped(EditStorage2, QStringLiteral("Storage"));
    } else {
        EditStorage = AddEdit(QStringLiteral("仓  库："), QStringLiteral("EditStorage"),
                              QStringLiteral("SpeedButton4"), &SpeedButton4);
        connect(SpeedButton4, &QPushButton::clicked, this, [this] { PickStorage(EditStorage); });
        LookUpTyped(EditStorage, QStringLiteral("Storage"));
    }
    resize(400, 240);
}

void TFrmStockBillCond::InitForm() {
    TFrmStockCondBase::InitForm();
    const QDate today = Login().SysDate;
    // The period defaults to the first of the login's system month through the system date, each
    // time the form initialises.
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
    // Single-storage dialogs also go back to goods by code each time they open.
    if (!m_transfer)
        Radio1->setChecked(true);
}

reports::StockBillConditionInput TFrmStockBillCond::Input() const {
    reports::StockBillConditionInput in;
    in.from = DateFrom->date();
    in.to = DateTo->date();
    in.billNo = EditBillNo->text();
    in.goods = Picked(EditGoods);
    in.goodsByCategory = Radio2->isChecked();
    in.storage = Picked(EditStorage);
    in.storage1 = Picked(EditStorage1);
    // Storage edits this dialog lacks come through Picked as empty values.
    in.storage2 = Picked(EditStorage2);
    return in;
}

db::Condition TFrmStockBillCond::Build() const {
    // The same input feeds the transfer builder or the stock-bill builder, chosen by m_transfer.
    return m_transfer ? reports::MoveCondition(Input()) : reports::StockBillCondition(Input());
}

TFrmStockAlertCond::TFrmStockAlertCond(QWidget* parent)
    : TFrmStockCondBase(QStringLiteral("FrmStockAlertCond"), parent) {
    AddGoods();
    EditStorage = AddEdit(QStringLiteral("仓  库："), QStringLiteral("EditStorage"),
                          QStringLiteral("SpeedButton4"), &SpeedButton4);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { PickStorage(EditStorage); });
    LookUpTyped(EditStorage, QStringLiteral("Storage"));
    resize(380, 180);
}

db::Condition TFrmStockAlertCond::Build() const {
    // The category flag tells the builder whether the goods value is a category or a goods item.
    return reports::StockAlertCondition(Picked(EditGoods), Radio2->isChecked(),
                                        Picked(EditStorage));
}

TFrmPriceType::TFrmPriceType(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmPriceType"));
    setWindowTitle(QStringLiteral("价格方式"));
    // The title bar shows a title without the usual window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    const QStringList captions = {QStringLiteral("成本价"),   QStringLiteral("进货价"),
                                  QStringLiteral("最近进价"), QStringLiteral("批发价"),
                                  QStringLiteral("零售价"),   QStringLiteral("销价1"),
                                  QStringLiteral("销价2")};
    // Caption order is basis order: index i of a button is the value PriceBasis takes, from 0 for
    // 成本价 to 6 for 销价2.
    for (int i = 0; i < 7; ++i) {
        Rb[i] = new QRadioButton(captions[i], this);
        Rb[i]->setObjectName(QStringLiteral("Rb%1").arg(i + 1));
        layout->addWidget(Rb[i]);
    }
    BitBtn1 = MakeButton(QStringLiteral("BitBtn1"), QStringLiteral("确定(&O)"), this);
    AddButtonRow(layout, {BitBtn1});
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // If no button is checked, PriceBasis keeps its value. InitForm checks one, so one is
        // normally checked.
        for (int i = 0; i < 7; ++i)
            if (Rb[i]->isChecked())
                PriceBasis = i;
        accept();
    });
}

void TFrmPriceType::InitForm() {
    TFrmBaseD::InitForm();
    // An out-of-range basis falls back to 成本价. For example, PriceBasis 9 checks Rb[0].
    Rb[PriceBasis >= 0 && PriceBasis < 7 ? PriceBasis : 0]->setChecked(true);
}
