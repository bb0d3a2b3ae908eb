#pragma once

#include "forms/FrmBaseCond.h"
#include "reports/ReportRows.h"
#include "reports/TradeReports.h"
#include "reports/windows/MDIBaseQuery.h"

#include <QDate>

class QDateEdit;
class QLineEdit;
class QPushButton;

// The condition of the client gross profit's 查询: client, an exact bill number and the period.
class TFrmOutBillCondDlt : public TFrmBaseCond {
    Q_OBJECT
public:
    explicit TFrmOutBillCondDlt(QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditClient;  // text: name; hint: the picked code
    QPushButton* SpeedButton1;
    QLineEdit* EditBillNo;

    void BtConfirmClick();
    void SpeedButton1Click();

protected:
    void InitForm() override;
};

// The sales rankings: per goods item, client or employee (the row's key) the amount, gross
// profit and their shares of the period's totals, in key order until a title is clicked. Modal,
// no drill-down.
class TFrmSalesRanking : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmSalesRanking(const reports::ReportRow& row, QWidget* parent = nullptr);
    // The condition and period the menu hands over; computed when the window shows.
    void SetCondition(const db::Condition& condition, const QDate& from, const QDate& to);
    // Computes the ranking of ConditionText.
    void Compute();

protected:
    void InitReport() override;
    void FindClick() override;

private:
    reports::RankingKind m_kind;
};
