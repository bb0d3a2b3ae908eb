#pragma once

#include "reports/BankDayBook.h"
#include "reports/windows/MDIBaseQuery.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

// 现金银行日记帐: the day book of one cash or bank account over a period, with the money bill
// of a row opened read-only.
class TFrmBankDlt : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmBankDlt(QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditAccount;
    QPushButton* SpeedButton1;
    QPushButton* BitBtn1;       // 查询确定
    QPushButton* BtClear;       // 清理数据
    QToolButton* BtCalculator;  // 计算器

    // Fills the day book of an account for a period (the balances windows open it so, after
    // showing the window).
    void ShowAccount(const QString& account, const QDate& from, const QDate& to);

    void BtClearClick();
    void BtLookClick() override;
    void SpeedButton1Click();

protected:
    void InitReport() override;
    void FindClick() override;
    void AddFooters() override;

private:
    void resetPeriod();
    void fill();
    // Widens the brief column to its longest brief (never narrows it).
    void widenBrief();
    reports::BankDayBook m_book;
};
