#include "stock/windows/FrmReturnBill.h"

#include "base/DataModules.h"
#include "base/Function.h"
#include "forms/MyEdit.h"
#include "platform/windows/DialogRunner.h"
#include "stock/windows/FrmFindSourceBill.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The label that names a field.
QLabel* captionOf(QWidget* field, QWidget* panel) {
    for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->buddy() == field)
            return l;
    return nullptr;
}

// Hides a widget of the trade window a return does not use, with the label that names it.
void hideField(QWidget* w, QWidget* panel) {
    w->hide();
    if (QLabel* l = captionOf(w, panel))
        l->hide();
}

// Hides every widget of a grid row, also inside nested layouts.
void hideRow(QGridLayout* grid, int row) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        QLayoutItem* item = grid->itemAtPosition(row, c);
        if (!item)
            continue;
        if (item->widget())
            item->widget()->hide();
        if (QLayout* l = item->layout())
            for (int i = 0; i < l->count(); ++i)
                if (QWidget* w = l->itemAt(i)->widget())
                    w->hide();
    }
}

}  // namespace

TFrmReturnBill::TFrmReturnBill(stock::ReturnBill* bill, Texts texts, ReturnTexts returnTexts,
                               QWidget* parent)
    : TFrmTradeBill(std::unique_ptr<stock::TradeBill>(bill), bill->header, std::move(texts),
                    parent),
      m_return(*bill) {
    // No invoice type, whole-bill discount or balance, no money paid at once.
    hideRow(HeaderGrid, 2);
    for (QWidget* w : {static_cast<QWidget*>(EditPay), static_cast<QWidget*>(BtAllPay),
                       static_cast<QWidget*>(EditDecSum)})
        hideField(w, Panel4);
    BtProc->hide();
    Btprice->hide();

    Radio1 = new QRadioButton(QStringLiteral("直接退款"), Panel1);
    Radio1->setObjectName(QStringLiteral("Radio1"));
    Radio2 = new QRadioButton(returnTexts.offsetCaption, Panel1);
    Radio2->setObjectName(QStringLiteral("Radio2"));
    auto* group = new QButtonGroup(this);
    group->addButton(Radio1);
    group->addButton(Radio2);
    Radio1->setChecked(true);
    // Enter goes from the employee to the source bill, then to the account (declared in the
    // trade bill's order after the fields a return hides).
    const int row = NextHeaderRow() - 1;
    EditSource = Fields.Field<QLineEdit>(FieldAt("EditSource", returnTexts.sourceLabel, row, 1)
                                             .Length(11)
                                             .After(EditOperationer)
                                             .WithButton("BtSource"));
    EditSource->setToolTip(QStringLiteral("按F5或+选择原单据"));
    BtSource = Fields.PickButton(EditSource);
    // The picker is reached by Tab too, right after its field.
    BtSource->setFocusPolicy(Qt::TabFocus);
    LbAccount = captionOf(EditAccount, Panel1);
    LbAccount->setObjectName(QStringLiteral("LbAccount"));
    BtAccount = Fields.PickButton(EditAccount);

    auto* radios = new QHBoxLayout;
    radios->addWidget(Radio1);
    radios->addWidget(Radio2);
    radios->addStretch();
    HeaderGrid->addLayout(radios, row, 0, 1, 2);

    stock::ReturnHeader& h = m_return.header;
    Fields.Bind(
        Radio1,
        [this, &h] {
            (h.refundType == stock::ReturnBill::DirectRefund ? Radio1 : Radio2)->setChecked(true);
        },
        [this, &h] {
            h.refundType =
                Radio1->isChecked() ? stock::ReturnBill::DirectRefund : stock::ReturnBill::Offset;
            // An offset goes through no account.
            if (h.refundType != stock::ReturnBill::DirectRefund)
                h.account.clear();
            return true;
        });
    Fields.Bind(
        EditSource, [this, &h] { EditSource->setText(h.sourceBill); },
        [this, &h] {
            h.sourceBill = EditSource->text().trimmed().toUpper();
            return true;
        },
        &h.sourceBill);
    connect(Radio1, &QRadioButton::toggled, this, [this] { refundChosen(); });
    Fields.SetPickAction(EditSource, [this] { PickSource(); });
    connect(BtSource, &QPushButton::clicked, this, &TFrmReturnBill::PickSource);
    connect(BtAccount, &QPushButton::clicked, this, [this] {
        if (BillState() != bill::State::Browse)
            Fields.Pick(EditAccount);
    });
}

void TFrmReturnBill::refundChosen() {
    const bool refund = Radio1->isChecked();
    // Enter passes the account over while it is hidden.
    for (QWidget* w : {static_cast<QWidget*>(LbAccount), static_cast<QWidget*>(EditAccount),
                       static_cast<QWidget*>(BtAccount)})
        w->setVisible(refund);
}

void TFrmReturnBill::ShowHeader() {
    TFrmTradeBill::ShowHeader();
    const stock::ReturnHeader& h = m_return.header;
    refundChosen();
    // The kind of refund is chosen while adding and kept for the return's life.
    Radio1->setEnabled(BillState() == bill::State::Add);
    Radio2->setEnabled(BillState() == bill::State::Add);
    ReportClass = Kind().masterTable + (h.refundType == stock::ReturnBill::DirectRefund
                                            ? QStringLiteral("1")
                                            : QStringLiteral("2"));
}

void TFrmReturnBill::PickSource() {
    if (BillState() == bill::State::Browse)
        return;
    EditSource->setFocus();
    std::unique_ptr<TFrmFindSourceBill> picker = MakeSourcePicker();
    // A partner chosen already: only its bills.
    if (!EditPartner->Hint().isEmpty())
        picker->PresetPartner(EditPartner->Hint(), EditPartner->value().name);
    ui::DialogRunner::instance().exec(picker.get());
    if (picker->SelectedBillNo.isEmpty())
        return;
    Fields.Write();
    const bool all = ShowOutcome(m_return.takeSource(
        picker->SelectedBillNo, {picker->SelectedPartner, picker->SelectedPartnerName},
        picker->TickedLines()));
    ShowHeader();
    RefreshTotals();
    if (all && !m_return.lines().isEmpty())
        FocusGoodsCell();
}

void TFrmReturnBill::LineFieldLeft(const QString& field) {
    if (field.compare(u"Quantity", Qt::CaseInsensitive) != 0)
        return;
    m_return.header.storageCode = EditStorage->Hint();
    const stock::StockWarning w = m_return.quantityWarning();
    if (w.text.isEmpty())
        return;
    ShowOutcome(w.error ? bill::Outcome::refusedError(w.text)
                        : bill::Outcome::refused(w.text, QStringLiteral("信息")));
}

bool TFrmReturnBill::HeaderKey(QWidget* field, int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && field == EditSource && EditSource->text().trimmed().isEmpty()) {
        PickSource();
        // A bill taken moved the focus into its lines; none chosen, Enter moves on.
        if (!EditSource->text().trimmed().isEmpty() && !EditSource->hasFocus())
            return true;
    }
    return TFrmTradeBill::HeaderKey(field, key);
}

void TFrmReturnBill::LeaveHeader() {
    if (Lines().lines().isEmpty())
        Lines().lines().append();
    FocusGoodsCell();
}
