/*
 * Builds the trade condition dialog for either side and turns its edits into a where clause. The
 * constructor lays the rows out on a grid in Panel1 through AddConditionEdit and AddPeriodRow,
 * each of which appends below the grid's last row. Each picker writes the name into its edit and
 * the code into the tooltip. Input collects these text and tooltip pairs, and BtConfirmClick
 * passes them to the sales or purchase condition builder before accepting. InitForm sets the
 * current month and the code radio.
 */
#include "reports/windows/FrmTradeCond.h"

#include "base/LoginContext.h"
#include "forms/FrmFindData.h"
#include "masterdata/windows/FrmFindGoods.h"
#include "masterdata/windows/FrmFindPartner.h"
#include "masterdata/windows/FrmOperationerData.h"
#include "masterdata/windows/FrmStorageData.h"
#include "platform/windows/DialogRunner.h"
#include "reports/windows/ReportPickers.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using reports::pickInto;

TFrmTradeCond::TFrmTradeCond(Side side, QWidget* parent) : TFrmBaseCond(parent), m_side(side) {
    setObjectName(side == Sales ? QStringLiteral("FrmOutCondDlt") : QStringLiteral("FrmInCondDlt"));
    BtConfirm->setText(QStringLiteral("确定(&C)"));
    BtCancel->setText(QStringLiteral("取消(&E)"));
    // The confirm button no longer accepts at once: BtConfirmClick builds WhereClause first and
    // then accepts.
    disconnect(BtConfirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtConfirm, &QPushButton::clicked, this, &TFrmTradeCond::BtConfirmClick);

    // addEdit reads this layout back from Panel1, so the grid must be set on Panel1 before the
    // first edit is added.
    auto* grid = new QGridLayout(Panel1);
    EditPartner =
        addEdit(side == Sales ? QStringLiteral("客  户：") : QStringLiteral("供应商："),
                side == Sales ? QStringLiteral("EditClient") : QStringLiteral("EditSupplier"),
                &SpeedButton1, 1);
    EditGoods = addEdit(QStringLiteral("商  品："), QStringLiteral("EditGoods"), &SpeedButton2, 2);
    Radio1 = new QRadioButton(QStringLiteral("按商品编码"), Panel1);
    Radio1->setObjectName(QStringLiteral("Radio1"));
    Radio2 = new QRadioButton(QStringLiteral("按商品类别"), Panel1);
    Radio2->setObjectName(QStringLiteral("Radio2"));
    auto* radios = new QHBoxLayout;
    radios->addWidget(Radio1);
    radios->addWidget(Radio2);
    // The radios go in column 1 of a new row, under the goods edit.
    grid->addLayout(radios, grid->rowCount(), 1);
    AddPeriodRow(grid, &DateFrom, &DateTo);
    EditOperationer =
        addEdit(QStringLiteral("业务员："), QStringLiteral("EditOperationer"), &SpeedButton3, 3);
    EditStorage =
        addEdit(QStringLiteral("仓  库："), QStringLiteral("EditStorage"), &SpeedButton4, 4);
    // The bill number is only typed; a null button leaves column 2 of its row empty.
    EditBillNo = addEdit(QStringLiteral("单  号："), QStringLiteral("EditBillNo"), nullptr, 0);

    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmTradeCond::pickPartner);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFrmTradeCond::pickGoods);
    connect(SpeedButton3, &QPushButton::clicked, this, &TFrmTradeCond::pickEmployee);
    connect(SpeedButton4, &QPushButton::clicked, this, &TFrmTradeCond::pickStorage);
    // Switching between code and category empties the goods and its code, so a pick of one kind
    // does not stay under the other.
    for (QRadioButton* r : {Radio1, Radio2})
        connect(r, &QRadioButton::clicked, this, [this] {
            EditGoods->clear();
            EditGoods->setToolTip({});
        });
    resize(420, 300);
}

QLineEdit* AddConditionEdit(QGridLayout* grid, const QString& label, const QString& name,
                            QPushButton** button, int buttonNo) {
    QWidget* panel = grid->parentWidget();
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label, panel), row, 0);
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(name);
    grid->addWidget(edit, row, 1);
    // A typed value has no code.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setToolTip({}); });
    if (button) {
        *button =
            MakeButton(QStringLiteral("SpeedButton%1").arg(buttonNo), QStringLiteral("…"), panel);
        (*button)->setFixedWidth(24);
        grid->addWidget(*button, row, 2);
    }
    return edit;
}

void AddPeriodRow(QGridLayout* grid, QDateEdit** from, QDateEdit** to) {
    QWidget* panel = grid->parentWidget();
    *from = MakeDateEdit(QStringLiteral("DateFrom"), panel);
    *to = MakeDateEdit(QStringLiteral("DateTo"), panel);
    // Both dates share one row: the label in column 0, and the two edits with 到 between them in
    // column 1.
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("日期从："), panel), row, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(*from);
    period->addWidget(new QLabel(QStringLiteral("到"), panel));
    period->addWidget(*to);
    grid->addLayout(period, row, 1);
}

QLineEdit* TFrmTradeCond::addEdit(const QString& label, const QString& name, QPushButton** button,
                                  int buttonNo) {
    // The cast relies on the constructor having set a QGridLayout on Panel1.
    return AddConditionEdit(static_cast<QGridLayout*>(Panel1->layout()), label, name, button,
                            buttonNo);
}

void TFrmTradeCond::InitForm() {
    TFrmBaseCond::InitForm();
    const QDate today = Login().SysDate;
    // For example, a system date on the 20th gives the 1st to the 20th of its month.
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
    // setChecked does not emit clicked, so the goods edit is not cleared here.
    Radio1->setChecked(true);
}

reports::TradeConditionInput TFrmTradeCond::Input() const {
    reports::TradeConditionInput in;
    in.from = DateFrom->date();
    in.to = DateTo->date();
    in.billNo = EditBillNo->text();
    // Each pair is the edit's text and the code from its tooltip; an empty tooltip means the text
    // was typed, not picked.
    in.partner = {EditPartner->text(), EditPartner->toolTip()};
    in.goods = {EditGoods->text(), EditGoods->toolTip()};
    in.goodsByCategory = Radio2->isChecked();
    in.employee = {EditOperationer->text(), EditOperationer->toolTip()};
    in.storage = {EditStorage->text(), EditStorage->toolTip()};
    return in;
}

void TFrmTradeCond::BtConfirmClick() {
    // Input is built the same way for both sides; only the condition builder differs.
    WhereClause =
        m_side == Sales ? reports::SalesCondition(Input()) : reports::PurchaseCondition(Input());
    accept();
}

void TFrmTradeCond::pickPartner() {
    if (m_side == Sales)
        pickInto<TFrmFindClient>(this, EditPartner);
    else
        pickInto<TFrmFindSupplier>(this, EditPartner);
    EditPartner->setFocus();
}

void TFrmTradeCond::pickGoods() {
    // In code mode the goods picker fills the edit and the focus returns to it; otherwise the
    // category picker fills the name and key.
    if (Radio1->isChecked()) {
        pickInto<TFrmFindGoods>(this, EditGoods);
        EditGoods->setFocus();
        return;
    }
    // With no category picker set, the button does nothing.
    if (!CategoryPicker())
        return;
    const CategoryChoice c = CategoryPicker()(QStringLiteral("Goods"));
    EditGoods->setText(c.name);
    EditGoods->setToolTip(c.key);
}

void TFrmTradeCond::pickEmployee() {
    pickInto<TFrmFindOperationer>(this, EditOperationer);
}

void TFrmTradeCond::pickStorage() {
    pickInto<TFrmFindStorage>(this, EditStorage);
}
