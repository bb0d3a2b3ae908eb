#pragma once

#include "reports/TradeReports.h"
#include "reports/windows/MDIBaseQuery.h"

// A report that is one query around its condition, everything else read from its row: the
// sales and purchase lines and totals, the gross profit, the journals and running accounts and
// the stock-bill lists. A lines row opens its bill (by the prefixes its row names), a totals
// row opens the lines report of its row narrowed to its key; 查询 asks the row's condition.
class TFrmQueryReport : public TMDIBaseQuery {
    Q_OBJECT
public:
    explicit TFrmQueryReport(const reports::ReportRow& row, QWidget* parent = nullptr);

    // Runs the report's statement with this condition; the period caption shown with it.
    bool Open(const db::Condition& condition, const QString& periodCaption);
    void OpenWith(const db::Condition& condition, const QString& periodCaption) override;
    // The condition and period caption of the rows shown, from their first row on (kept when a
    // later 查询 is cancelled or cannot run): what a total row's lines are narrowed from.
    const db::Condition& ShownCondition() const { return m_shown; }
    const QString& ShownCaption() const { return m_shownCaption; }
    const reports::SqlAround& Sql() const { return m_sql; }
    void BtLookClick() override;

protected:
    void InitReport() override;
    void FindClick() override;
    void RowsReplaced() override;
    void RowsComplete() override;

private:
    void fillGainRates();
    reports::SqlAround m_sql;
    db::Condition m_shown, m_asked;
    QString m_shownCaption, m_askedCaption;
};
