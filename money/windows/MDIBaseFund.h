#pragma once

#include "money/FundBill.h"
#include "money/windows/MDIBaseMoney.h"

class QComboBox;
class QLabel;
class QPushButton;

// Base of the receipt and payment windows: partner, type and amount in the header, the
// settlement lines of the open bills chosen, their totals, the open-bill chooser, paying every
// line in full, and opening the settled stock bill.
class TMDIBaseFund : public TMDIBaseMoney {
    Q_OBJECT
public:
    struct Texts {
        QString caption;       // 销售收款 / 进货付款
        QString dateLabel;     // 收款日期: / 日    期:
        QString partnerLabel;  // 客    户: / 供应商:
        QString typeLabel;     // 收款类型: / 付款类型:
        QString payLabel;      // 收款金额: / 付款金额:
        QString accountLabel;  // 收款帐户: / 付款帐户:
        QString prepaid;       // 预收款 / 预付款
        QString selectBill;    // 选择应收销售单(&X) / 选择应付进货单(&X)
        QString payAll;        // 自动收款(&Z) / 自动付款(&Z)
        QString look;          // 查看销售单(&L) / 查看进货单(&L)
        QString totalLabel;    // 总金额: / 应付金额:
        QString bePayLabel;    // 已收金额: / 已付金额:
        QString notPayLabel;   // 未收金额: / 未付金额:
        QString thisPayLabel;  // 本次收款: / 本次付款:
    };

    TMDIBaseFund(const money::FundSide& side, Texts texts, QWidget* parent = nullptr);

    money::FundBill& Fund() { return m_fund; }

    QDateEdit* DateTime;
    TMyEdit* EditPartner;
    QComboBox* ComboBoxType;
    QLineEdit* EditPay;
    QLineEdit* EditOriginal;
    QLineEdit* EditRemarks;
    QLineEdit* EditAccount;
    TMyEdit* EditClerk;
    QLabel* Label16;  // the partner's prepaid balance
    QPushButton* BtSelectBill;
    QPushButton* BtPay;
    QPushButton* BtLook;
    QLineEdit* EditTotal;
    QLineEdit* EditBack;
    QLineEdit* EditBepay;
    QLineEdit* EditNotPay;
    QLineEdit* EditThisPay;

    // The chooser of the partner's open bills; the ticked ones become lines.
    void SelectBillClick();
    // 自动收款 / 自动付款: the amount becomes all that is open, every line settled in full.
    void PayClick();
    // Opens the stock bill of the current line.
    void LookClick();

protected:
    void ShowHeader() override;
    void RefreshTotals() override;
    void BuildPrintSql() override;
    void ColumnMade(TKZColumn* column) override;
    QWidget* FirstHeaderField() const override;
    void LeaveHeader() override;
    void HeaderFieldLeft(QWidget* field) override;
    void StateShown(bill::State state) override;

private:
    TMDIBaseFund(money::FundBill* bill, Texts texts, QWidget* parent);
    void gridKey(int& key, Qt::KeyboardModifiers mods);
    void kindChanged(int kind);
    void showPrepaid();

    money::FundBill& m_fund;
    Texts m_texts;
    bool m_showing = false;
};
