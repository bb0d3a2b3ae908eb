#pragma once

#include "forms/FrmBaseCond.h"
#include "reports/AccountReports.h"
#include "reports/ReportRows.h"
#include "reports/windows/FrmTradeReports.h"
#include "reports/windows/MDIBaseQuery.h"

#include <QPointer>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

// ---- receivables and payables ----

// 客户应收款(对单) / 供应商应付款(对单): the bills of a period with what is still owed on each,
// all, only the owed or only the settled ones, for a partner or a partner category.
class TFrmOpenBills : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmOpenBills(const reports::ReportRow& row, QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditPartner;  // EditClient / EditSupplier: text the name, hint the code
    QPushButton* SpeedButton1;
    QLineEdit* EditSort;  // EditClientSort / EditSupplierSort
    QPushButton* SpeedButton2;
    QRadioButton* Radio1;  // 全部
    QRadioButton* Radio2;  // 仅欠收 / 仅欠付
    QRadioButton* Radio3;  // 仅已收 / 仅已付
    QPushButton* BitBtn1;  // 查询

    void BtLookClick() override;
    // The statement of the checked radio with the partner part of the last 查询.
    void RunChecked();

protected:
    void InitReport() override;
    void FindClick() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const reports::DebtSide& m_side;
    QString m_sortCode;  // the category picked last
};

// The period and partner bar of the summaries and statements: 日期从 … 到 …, the partner with
// its picker, 查询确定 and 清理数据.
class TFrmDebtReport : public TMDIBaseQuery {
    Q_OBJECT
public:
    TFrmDebtReport(const reports::ReportRow& row, QWidget* parent);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditPartner;  // EditClient / EditSupplier
    QPushButton* SpeedButton1;
    QPushButton* BitBtn1;  // 查询确定
    QPushButton* BtClear;  // 清理数据

    const reports::DebtSide& Side() const { return m_side; }
    virtual void BtClearClick();
    void SpeedButton1Click();

protected:
    void InitReport() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void ResetPeriod();
    // The partner's code: the picked one, else the text typed.
    QString PartnerCode() const;

private:
    const reports::DebtSide& m_side;
};

// A partner's statement: opening debt, the movements with the running balance, closing debt;
// a row opens its bill.
class TFrmStatement : public TFrmDebtReport {
    Q_OBJECT
public:
    explicit TFrmStatement(const reports::ReportRow& row, QWidget* parent = nullptr);

    // The statement of a partner for a period (a summary row opens it so).
    void ShowPartner(const QString& name, const QString& code, const QDate& from, const QDate& to);
    void BtLookClick() override;
    void BtClearClick() override;

protected:
    void FindClick() override;

private:
    void fill();
    reports::PartnerStatement m_statement;
};

// 客户应收款汇总 / 供应商应付款汇总: per partner the debt before the period, what was billed and
// paid in it and the debt at its end; a row opens the partner's statement.
class TFrmDebtSummary : public TFrmDebtReport {
    Q_OBJECT
public:
    explicit TFrmDebtSummary(const reports::ReportRow& row, QWidget* parent = nullptr);

    // The menu's opening: this month to the business date, every partner.
    void OpenAll();
    void MenuStart() override { OpenAll(); }
    // Every partner over the period given (the drill-down of the period analysis).
    void OpenPeriod(const QDate& from, const QDate& to);
    void BtLookClick() override;
    void BtClearClick() override;

protected:
    void FindClick() override;
    void done(int result) override;
    void RowsReplaced() override;

private:
    void run(const reports::PickedValue& partner);
    QPointer<TFrmStatement> m_statement;
    // The period asked and the period of the rows shown: a row's statement covers the latter.
    QDate m_askedFrom, m_askedTo, m_shownFrom, m_shownTo;
};

// ---- cash and bank ----

// 现金银行余额: every account with its balance; a row opens its day book or is adjusted.
class TFrmOtherAccount : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmOtherAccount(QWidget* parent = nullptr);

    QToolButton* BtAdjust;  // 余额调整

    bool Open();
    void MenuStart() override { Open(); }
    void BtLookClick() override;
    void BtAdjustClick();

protected:
    void FindClick() override;
};

// 余额调整: sets an account's balance to a new one.
class TFrmQryAccountEdit : public TFrmBaseD {
    Q_OBJECT
public:
    TFrmQryAccountEdit(const QString& account, double balance, QWidget* parent = nullptr);

    QLineEdit* EditAccount;
    QLineEdit* EditSum;
    QLineEdit* EditNewSum;
    QPushButton* BtSave;
    QPushButton* BtCancel;

    void BtSaveClick();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    double m_balance;
};

// ---- condition dialogs ----

// 销售收款明细 / 进货付款明细: partner, sales (purchase) bill, money bill and period.
class TFrmMoneyCondDlt : public TFrmBaseCond {
    Q_OBJECT
public:
    TFrmMoneyCondDlt(const reports::DebtSide& side, QWidget* parent);

    QLineEdit* EditPartner;  // EditClient / EditSupplier
    QPushButton* SpeedButton1;
    QLineEdit* EditBillNo;
    QLineEdit* EditFundBillNo;
    QDateEdit* DateFrom;
    QDateEdit* DateTo;

    void BtConfirmClick();

protected:
    void InitForm() override;

private:
    const reports::DebtSide& m_side;
};
class TFrmGetCondDlt : public TFrmMoneyCondDlt {
    Q_OBJECT
public:
    explicit TFrmGetCondDlt(QWidget* parent = nullptr)
        : TFrmMoneyCondDlt(reports::receivables(), parent) {}
};
class TFrmPayCondDlt : public TFrmMoneyCondDlt {
    Q_OBJECT
public:
    explicit TFrmPayCondDlt(QWidget* parent = nullptr)
        : TFrmMoneyCondDlt(reports::payables(), parent) {}
};

// 费用日记帐 / 其他收支帐: employee, fee (income or expense) type and period.
class TFrmFareCondDlt : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmFareCondDlt(QWidget* parent = nullptr, bool otherTypes = false);

    QLineEdit* EditOperationer;
    QPushButton* SpeedButton1;
    QLineEdit* EditFare;
    QPushButton* SpeedButton2;
    QDateEdit* DateFrom;
    QDateEdit* DateTo;

    void BtConfirmClick();

protected:
    void InitForm() override;

private:
    bool m_otherTypes;
};
class TFrmInComeCondDlt : public TFrmFareCondDlt {
    Q_OBJECT
public:
    explicit TFrmInComeCondDlt(QWidget* parent = nullptr) : TFrmFareCondDlt(parent, true) {}
};

// 银行存取款: period, employee, the account money leaves and the one it enters.
class TFrmBankCond : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmBankCond(QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditOperationer;
    QPushButton* SpeedButton1;
    QLineEdit* EditAccountNo1;
    QPushButton* SpeedButton2;
    QLineEdit* EditAccountNo2;
    QPushButton* SpeedButton3;

    void BtConfirmClick();

protected:
    void InitForm() override;
};

// 供应商流水帐's condition: supplier, an exact bill number and the period.
class TFrmInBillCondDlt : public TFrmOutBillCondDlt {
    Q_OBJECT
public:
    explicit TFrmInBillCondDlt(QWidget* parent = nullptr);
    void ConfirmSupplier();
    void PickSupplier();
};
