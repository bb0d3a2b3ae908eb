#pragma once

#include "base/ModuleLog.h"
#include "forms/BillBinder.h"
#include "forms/FrmBaseD.h"
#include "money/BankBill.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class TMyEdit;

// 银行存取款: moves an amount from one cash or bank account to another. A bill is entered and
// saved, or found and deleted; never edited. It is bound to its bill as a bill window is; Enter
// runs through them to 保存, Up and Down move only from the accounts and the employee, and Enter in
// the employee moves on without opening its picker.
class TFrmOtherBank : public TFrmBaseD, public TBillBinder {
    Q_OBJECT
public:
    explicit TFrmOtherBank(QWidget* parent = nullptr);
    ~TFrmOtherBank() override;

    money::BankBill& Bill() { return m_bill; }

    QWidget* Panel1;
    QLineEdit* EditNo;
    QDateEdit* DateTime;
    QLineEdit* EditSum;
    QLineEdit* EditAccount1;  // 转出帐户
    QLineEdit* EditAccount2;  // 转入帐户
    TMyEdit* EditClerk;
    QLineEdit* EditOriginal;
    QLineEdit* EditRemarks;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton3;
    QPushButton* BtAdd;
    QPushButton* BtSave;
    QPushButton* BtDelete;
    QPushButton* BtFind;
    QPushButton* BtExit;

    void AddClick();
    bool SaveClick();
    void DeleteClick();
    void FindClick();
    // Shows a saved bill by its number (the finder's choice, or a report's).
    bool ShowBillNo(const QString& number);
    bool PickAccount(QLineEdit* field);
    bool PickClerk();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;
    void closeEvent(QCloseEvent* e) override;
    void LeaveHeader() override;
    void BillReread() override { showHeader(); }

private:
    void showHeader();

    // Built after the binder, which only keeps it until then.
    money::BankBill m_bill;
    ModuleLog m_log;
};
