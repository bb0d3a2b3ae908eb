#pragma once

#include "forms/MyEdit.h"
#include "stock/TradeBill.h"
#include "stock/windows/MDIBaseBill.h"

class QColor;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

// The window of a bill with a partner and money paid or received at once: the purchase and the
// sales bill. What differs between the two is the texts and a few fields the kinds add.
class TFrmTradeBill : public TMDIBaseBill {
    Q_OBJECT
public:
    struct Texts {
        QString partnerTable;   // Supplier / Client
        QString partnerLabel;   // 供应商: / 客  户:
        QString originalLabel;  // 票  号: / 发票号:
        QString payLabel;       // 付款金额: / 收款金额:
        QString payHint;
        QString allPay;  // 全付(&K) / 全收(&K)
        QString allPayHint;
        QString accountLabel;   // 付款帐户: / 收款帐户:
        QString procButton;     // 查看付款(&L) / 查看收款(&L)
        QString dataButton;     // 供应商(&Z) / 客户(&Z)
        QString oweLabel;       // 供应商欠付 / 客户欠收
        QString advanceLabel;   // 供应商预付 / 客户预收
        QString balanceView;    // QueryPayAcct / QueryGetAcct
        QString balanceColumn;  // Supplier / Client
        // A return's refund account stands in the header's last row with its picker button
        // (BtAccount); a bill's in the footer beside the money paid.
        bool accountInHeader = false;
    };

    // The partner side's texts, the same on a bill and on its return.
    static Texts SupplierTexts();
    static Texts ClientTexts();

    TFrmTradeBill(std::unique_ptr<stock::TradeBill> bill, stock::TradeHeader& header, Texts texts,
                  QWidget* parent = nullptr);

    QDateEdit* DateTime;
    TMyEdit* EditPartner;
    TMyEdit* EditStorage;
    TMyEdit* EditOperationer;
    QLineEdit* EditOriginal;
    QComboBox* CmbPiao;
    QLineEdit* EditZhe;
    QLabel* LbNotPay;
    QLineEdit* EditNotpay;
    QLineEdit* EditTax;  // 税额合计
    QLineEdit* EditPay;
    QPushButton* BtAllPay;
    QLineEdit* EditAccount;
    QLineEdit* EditDecSum;
    QPushButton* BtProc;
    QPushButton* BtData;
    QPushButton* Btprice;

    void RefreshTotals() override;
    // Pays or receives the whole bill: amount total less the discount amount.
    void AllPayClick();
    // The whole-bill discount applied to every line.
    void ApplyDiscount();
    // The colour of a 折扣 only the whole-bill discount gave.
    static QColor WholeBillRebateColor();
    // The partner's balance from the view of payables or receivables.
    void ShowBalance();

protected:
    stock::TradeBill& Trade() const;
    void ShowHeader() override;
    // A bill paid in full, edited to another total, asks whether the money follows.
    bool SaveBill() override;
    QWidget* FirstHeaderField() const override { return EditPartner; }
    QWidget* PaymentField() const override { return EditPay; }
    bool BtAddClick() override;
    void HeaderPicked(QLineEdit* field) override;
    bool HeaderKey(QWidget* field, int key) override;
    void LeaveHeader() override;
    void HeaderFieldLeft(QWidget* field) override;
    // The header field after which Enter goes to the lines.
    virtual QWidget* LastHeaderField() const { return EditZhe; }
    // Kinds that add fields put them into the header grid from this row on.
    int NextHeaderRow() const { return 4; }
    // The partner field was left.
    virtual void PartnerLeft() { ShowBalance(); }

    stock::TradeHeader& m_header;
    Texts m_texts;
};
