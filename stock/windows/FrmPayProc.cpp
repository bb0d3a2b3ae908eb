/*
 * Shows how much of one purchase or sales bill has been settled, and by which money bills. A Side
 * value carries every caption and table name, so TFrmBillProc has one layout and one set of
 * queries for both kinds. paySide and getSide build the two values, and TFrmPayProc and
 * TFrmGetProc pass them in. InitForm reads the bill's total, the partner's name and the sum
 * settled, then loads the settling rows into the grid; a double click on a row leaves for its
 * money bill. ShowFor refuses unsaved bills and checks the money bill's browse right before the
 * dialog runs.
 */
#include "stock/windows/FrmPayProc.h"

#include "base/BillViewers.h"
#include "base/DataModules.h"
#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/data/KZDBGrid.h"
#include "masterdata/windows/FrmShowStock.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/Round.h"
#include "platform/windows/DialogRunner.h"
#include "stock/StockBill.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Makes a named read-only field; every figure on this dialog is for display only.
QLineEdit* shown(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// A bill counts as missing when its number is empty or still shows the text of a new, unsaved
// bill.
bool noBill(const QString& billNo) {
    return billNo.isEmpty() || billNo == stock::StockBill::newBillText();
}

}  // namespace

TFrmBillProc::TFrmBillProc(Side side, QString billNo, QWidget* parent)
    : TFrmBaseD(parent), m_side(std::move(side)), m_billNo(std::move(billNo)) {
    setWindowTitle(m_side.caption);
    resize(520, 380);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    EditNo = shown("EditNo", this);
    EditPartner = shown("EditPartner", this);
    EditTotal = shown("EditTotal", this);
    EditBePay = shown("EditBePay", this);
    EditNotPay = shown("EditNotPay", this);
    form->addRow(m_side.noLabel, EditNo);
    form->addRow(m_side.partnerLabel, EditPartner);
    form->addRow(m_side.totalLabel, EditTotal);
    form->addRow(m_side.doneLabel, EditBePay);
    form->addRow(m_side.openLabel, EditNotPay);
    layout->addLayout(form);
    DBGrid1 = new TKZDBGrid(this);
    CloseOnEscape(DBGrid1, this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // The field order here is the grid's column order, which the caption loop below depends on;
    // ThisPay is numeric so that it takes the amount decimals.
    Rows.setFields({{QStringLiteral("Dates"), m_side.dateCaption},
                    {QStringLiteral("FundBillNo"), m_side.noCaption},
                    {QStringLiteral("AccountNo"), m_side.accountCaption},
                    {QStringLiteral("ThisPay"), m_side.sumCaption, QMetaType::Double}});
    SetDecimalFields(Rows, {QStringLiteral("ThisPay")}, Login().SumDeci);
    Rows.open();
    DBGrid1->setDataSource(&Rows);
    // Columns get empty titles here; the loop after this sets the side's captions by position.
    SetGridColumns(DBGrid1, {{u"Dates", u"", 90},
                             {u"FundBillNo", u"", 110},
                             {u"AccountNo", u"", 100},
                             {u"ThisPay", u"", 100}});
    const QStringList captions{m_side.dateCaption, m_side.noCaption, m_side.accountCaption,
                               m_side.sumCaption};
    for (int i = 0; i < captions.size(); ++i)
        DBGrid1->columns()->item(i)->title()->setCaption(captions[i]);
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    BtExit = MakeButton(QStringLiteral("BtExit"), QStringLiteral("退出"), this);
    buttons->addStretch();
    buttons->addWidget(BtExit);
    layout->addLayout(buttons);
    connect(BtExit, &QPushButton::clicked, this, &QDialog::reject);
    // A double click shows the money bill of the row in its own window.
    connect(DBGrid1, &TKZDBGrid::dblClick, this, [this] {
        if (Rows.isEmpty())
            return;
        // Takes the row's number, closes this dialog, then opens that money bill.
        const QString number = Rows.text(QStringLiteral("FundBillNo"));
        accept();
        bill::viewBill(number);
    });
}

void TFrmBillProc::InitForm() {
    TFrmBaseD::InitForm();
    SetBackground(this, colors::cream());
    const db::Connection& conn = DMData().Conn();
    const int deci = Login().SumDeci;
    EditNo->setText(m_billNo);
    // Joins the bill head to its lines and sums the line Sums. Because it is an inner join, a bill
    // with no lines gives no row, which leaves the partner empty and the total 0.
    QSqlQuery q = conn.exec(QStringLiteral("select a.%1, a.DecSum, sum(b.Sums) from %2 a, %3 b "
                                           "where a.BillNo = b.BillNo and a.BillNo = ? "
                                           "group by a.%1, a.DecSum")
                                .arg(m_side.partnerColumn, m_side.master, m_side.detail),
                            {m_billNo});
    QString partner;
    double total = 0;
    if (q.next()) {
        partner = q.value(0).toString();
        // Example: lines summing 1000 with DecSum 50 owe 950 on a purchase (lessDiscount), but
        // 1000 on a sale, where the discount is not taken off here.
        total = q.value(2).toDouble() - (m_side.lessDiscount ? q.value(1).toDouble() : 0.0);
    }
    EditPartner->setText(
        conn.scalar(QStringLiteral("select Name from %1 where Id = ?").arg(m_side.partnerTable),
                    {partner})
            .toString());
    // coalesce gives 0 when no money bill has settled this bill yet.
    const double done =
        conn.scalar(QStringLiteral("select coalesce(sum(ThisPay), 0) from %1 where BillNo = ?")
                        .arg(m_side.fundDetail),
                    {m_billNo})
            .toDouble();
    EditTotal->setText(text::fixed(total, deci));
    EditBePay->setText(text::fixed(done, deci));
    // The open amount is the total less the settled sum; for example, 950 owed and 600 paid shows
    // 350.
    EditNotPay->setText(text::fixed(R(total - done, 4), deci));
    // Each row is one money bill's share for this bill, taken from its detail line. A money bill
    // covering several bills therefore shows only its ThisPay for this one. Rows are ordered by
    // date, then by number.
    Rows.load(conn,
              QStringLiteral("select a.Dates, a.FundBillNo, a.AccountNo, b.ThisPay from %1 a, %2 b "
                             "where a.FundBillNo = b.FundBillNo and b.BillNo = ? "
                             "order by a.Dates, a.FundBillNo")
                  .arg(m_side.fundMaster, m_side.fundDetail),
              {m_billNo});
}

namespace {

TFrmBillProc::Side paySide() {
    // Values are positional, in Side's field order: the captions first, then master, detail,
    // partner column, partner table, money master, money detail and the discount flag.
    return {QStringLiteral("付款过程"),
            QStringLiteral("进货单号"),
            QStringLiteral("供应商名称"),
            QStringLiteral("本单应付"),
            QStringLiteral("本单已付"),
            QStringLiteral("本单未付"),
            QStringLiteral("付款日期"),
            QStringLiteral("付款单号"),
            QStringLiteral("付款帐户"),
            QStringLiteral("付款金额"),
            QStringLiteral("GoodsIn"),
            QStringLiteral("DetailGsIn"),
            QStringLiteral("Supplier"),
            QStringLiteral("Supplier"),
            QStringLiteral("GoodsPay"),
            QStringLiteral("DetailPay"),
            true};
}

// The sales side reads GoodsOut and its receipts, and does not take DecSum off the total.
TFrmBillProc::Side getSide() {
    return {QStringLiteral("收款过程"),
            QStringLiteral("销售单号"),
            QStringLiteral("客户名称"),
            QStringLiteral("本单应收"),
            QStringLiteral("本单已收"),
            QStringLiteral("本单未收"),
            QStringLiteral("收款日期"),
            QStringLiteral("收款单号"),
            QStringLiteral("收款帐户"),
            QStringLiteral("收款金额"),
            QStringLiteral("GoodsOut"),
            QStringLiteral("DetailGsO"),
            QStringLiteral("Client"),
            QStringLiteral("Client"),
            QStringLiteral("GoodsGet"),
            QStringLiteral("DetailGet"),
            false};
}

}  // namespace

TFrmPayProc::TFrmPayProc(QString billNo, QWidget* parent)
    : TFrmBillProc(paySide(), std::move(billNo), parent) {
    setObjectName(QStringLiteral("FrmPayProc"));
}

void TFrmPayProc::ShowFor(const QString& billNo, QWidget* parent) {
    // This check comes before the rights check, so an unsaved bill gets only its message.
    if (noBill(billNo)) {
        ShowInfo(QStringLiteral("请首先选择进货单!"));
        return;
    }
    // The payments listed are the payment bills': their right holds here too.
    if (!DMSystem().CheckRight(QStringLiteral("FrmFundPay"), QStringLiteral("RBrow"), true))
        return;
    TFrmPayProc dlg(billNo, parent);
    ui::DialogRunner::instance().exec(&dlg);
}

TFrmGetProc::TFrmGetProc(QString billNo, QWidget* parent)
    : TFrmBillProc(getSide(), std::move(billNo), parent) {
    setObjectName(QStringLiteral("FrmGetProc"));
}

void TFrmGetProc::ShowFor(const QString& billNo, QWidget* parent) {
    if (noBill(billNo)) {
        ShowInfo(QStringLiteral("请首先选择销售单!"));
        return;
    }
    // Receipts need the browse right of the receipt bills, as payments need that of the payment
    // bills.
    if (!DMSystem().CheckRight(QStringLiteral("FrmFundGet"), QStringLiteral("RBrow"), true))
        return;
    TFrmGetProc dlg(billNo, parent);
    ui::DialogRunner::instance().exec(&dlg);
}
