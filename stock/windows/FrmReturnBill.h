#pragma once

#include "stock/ReturnBill.h"
#include "stock/windows/FrmTradeBill.h"

#include <memory>

class QRadioButton;
class TFrmFindSourceBill;

// The window of a return: the trade bill's header without the money paid at once, with the
// choice of refund (直接退款 or 退款冲减应付款/应收款, fixed once saved), the source bill and its
// picker (F5 or "+" in the field), and the account the refund goes through.
class TFrmReturnBill : public TFrmTradeBill {
    Q_OBJECT
public:
    struct ReturnTexts {
        QString offsetCaption;  // 退款冲减应付款 / 退款冲减应收款
        QString sourceLabel;    // 进货单号: / 销售单号:
    };

    stock::ReturnBill& Return() { return m_return; }

    QRadioButton* Radio1;  // 直接退款
    QRadioButton* Radio2;  // 退款冲减应付款 / 应收款
    QLineEdit* EditSource;
    QPushButton* BtSource;  // the source-bill picker
    QLabel* LbAccount;
    QPushButton* BtAccount;  // the account picker

    // Opens the source-bill picker and takes the chosen bill's ticked lines.
    void PickSource();

protected:
    // The window owns the bill.
    TFrmReturnBill(stock::ReturnBill* bill, Texts texts, ReturnTexts returnTexts, QWidget* parent);

    virtual std::unique_ptr<TFrmFindSourceBill> MakeSourcePicker() = 0;
    void ShowHeader() override;
    void LineFieldLeft(const QString& field) override;
    // Enter past the source bill: into the lines, a first line made.
    void LeaveHeader() override;
    // Enter on the empty source bill opens its picker.
    bool HeaderKey(QWidget* field, int key) override;

private:
    void refundChosen();

    stock::ReturnBill& m_return;
};
