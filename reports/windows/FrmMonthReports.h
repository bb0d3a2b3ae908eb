#pragma once

#include "reports/ReportRows.h"
#include "reports/windows/MDIBaseQuery.h"

#include <QStringList>

class QDateEdit;
class QLineEdit;
class QPushButton;

// The monthly statistics windows (月业务金额统计, 月经营状况分析, 月商品销售报表, 月资产负债统计):
// one closing table (the row's query), every closed month or those of a year and month typed in
// the panel.
class TFrmMonthTable : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmMonthTable(const reports::ReportRow& row, QWidget* parent = nullptr);

    QLineEdit* EditYear;   // 年份
    QLineEdit* EditMonth;  // 月份
    QPushButton* BitBtn1;  // 查询

protected:
    void InitReport() override;
    void FindClick() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool fieldValid(QLineEdit* box, bool isMonth);
    void list(const QString& year, const QString& month);
};

// The period analyses' common shape: a period in two date pickers, 查询 on the panel, the lines
// computed at opening (from the first of the business date's month to the business date) and on
// 查询, and a tool button that opens what a line stands for.
class TFrmPeriodAnalysis : public TMDIBaseQuery {
    Q_OBJECT
public:
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QPushButton* BitBtn1;  // 查询

protected:
    TFrmPeriodAnalysis(const QString& moduleCode, QWidget* parent);
    void InitReport() override;
    void FindClick() override;
    // Fills the lines; atOpening tells the first computation from 查询's.
    virtual void Compute(bool atOpening) = 0;
};

// 经营状况分析(时间段): income, expense and profit of any period from the ledgers; a detail
// line opens the rows behind it.
class TFrmMonGainStat1 : public TFrmPeriodAnalysis {
    Q_OBJECT
public:
    explicit TFrmMonGainStat1(QWidget* parent = nullptr);
    void BtLookClick() override;

protected:
    void Compute(bool atOpening) override;
};

// The rows behind a line of the period business analysis, with their bills.
class TFrmMonGainDlt : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmMonGainDlt(QWidget* parent = nullptr);

    void ShowLine(const QString& lineName, const QDate& from, const QDate& to);
    void BtLookClick() override;
};

// 资产负债分析(时间段): stock, cash and bank, receivables and payables at the start and end of
// any period; the stock and account lines open the report behind them.
class TFrmMonAcctStat1 : public TFrmPeriodAnalysis {
    Q_OBJECT
public:
    explicit TFrmMonAcctStat1(QWidget* parent = nullptr);
    void BtLookClick() override;

protected:
    // Without the blank lines at opening.
    void Compute(bool atOpening) override;
};
