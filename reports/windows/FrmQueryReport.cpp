/*
 * Runs a report whose SQL comes from its ReportRow. The statement is a prefix and a suffix wrapped
 * around a condition's SQL. Open records the condition and caption as asked, then passes the
 * joined text and the condition's values to RunQuery. RowsReplaced copies that asked pair into the
 * shown pair, so a drill-down from BtLookClick narrows the condition of the rows on screen, not a
 * later one. RowsComplete fills gain rates once all rows are read. FindClick may swap in the row's
 * find statement before reopening.
 */
#include "reports/windows/FrmQueryReport.h"

#include "base/BillViewers.h"
#include "base/ColumnLayout.h"
#include "base/DataModules.h"
#include "components/data/KZFooterGrid.h"
#include "platform/db/DbError.h"
#include "reports/AccountReports.h"
#include "reports/ReportRows.h"
#include "reports/windows/ReportRegistry.h"

#include <QAction>
#include <QMenu>

// m_sql is first built with an empty table code; InitReport rebuilds it with the window's table
// code before any query runs.
TFrmQueryReport::TFrmQueryReport(const reports::ReportRow& row, QWidget* parent)
    : TMDIBaseQuery(row.module, parent), m_sql(row.sql(row, {})) {
    resize(row.size);
    // When the row names a sort order, the popup action captioned 打印报表 is matched by its text. It
    // gets an extra handler that re-sorts the data by that order each time it fires.
    if (!row.sortAfterPrint.isEmpty())
        for (QAction* a : PopupMenu2->actions())
            if (a->text() == u"打印报表")
                connect(a, &QAction::triggered, this,
                        [this] { Data().sort(Row().sortAfterPrint); });
}

void TFrmQueryReport::InitReport() {
    DBGridEh1->setFocus();
    // This replaces the statement from the constructor. Any Open from here on, including the modal
    // one just below, uses the table-coded SQL.
    m_sql = reports::reportSql(Row(), TableCode());
    // A modal report gets its condition before it shows.
    if (!ConditionText.isEmpty())
        Open(ConditionText, PeriodCaption);
}

bool TFrmQueryReport::Open(const db::Condition& condition, const QString& periodCaption) {
    // The rows being read keep their condition and caption.
    if (RefusedWhileLoading())
        return false;
    // The condition is stored as ConditionText only after the loading check, so a refused call
    // leaves every stored value untouched.
    ConditionText = condition;
    SetPeriodCaption(periodCaption);
    // Only RowsReplaced promotes m_asked to m_shown. A query that never replaces rows therefore
    // leaves the shown condition as it was.
    m_asked = condition;
    m_askedCaption = periodCaption;
    // keepOrder comes from the SQL pieces and is passed through unchanged.
    return RunQuery(m_sql.prefix + condition.sql() + m_sql.suffix, condition.values(),
                    m_sql.keepOrder);
}

void TFrmQueryReport::RowsReplaced() {
    // Set before the user can act on the first row: a drill-down while the rest is read
    // narrows the condition these rows came from.
    m_shown = m_asked;
    m_shownCaption = m_askedCaption;
}

void TFrmQueryReport::RowsComplete() {
    // Rates are filled only after the full result is in, so each row has its gain and cost values.
    if (Row().gainRate)
        fillGainRates();
}

void TFrmQueryReport::OpenWith(const db::Condition& condition, const QString& periodCaption) {
    // The boolean result of Open is dropped here.
    Open(condition, periodCaption);
}

void TFrmQueryReport::FindClick() {
    const std::optional<reports::AskedCondition> asked =
        reports::askCondition(Row().findAsks, this);
    if (!asked)
        return;
    // The find statement replaces m_sql for this query and for every later Open of this window,
    // not just this one.
    if (Row().findSql)
        m_sql = Row().findSql(Row(), {});
    // The period caption is kept only when the row says a find carries one; otherwise the caption
    // is emptied.
    Open(asked->where, Row().periodOnFind ? asked->periodCaption : QString());
}

void TFrmQueryReport::BtLookClick() {
    if (Data().isEmpty())
        return;
    if (!Row().opensReport.isEmpty()) {
        // A total row's lines: the rows shown, not a condition a cancelled 查询 emptied.
        const QString& key = Row().key;
        // A null window from showReport means nothing opens. Otherwise the lines report is
        // narrowed from m_shown by the key column's value in the current row.
        if (auto* lines = reports::showReport<TFrmQueryReport>(Row().opensReport))
            lines->Open(reports::NarrowedCondition(m_shown, key, Data().text(key)), m_shownCaption);
        return;
    }
    const QString number = Data().text(Row().numberField);
    // With no prefixes listed, every bill number opens. Otherwise only numbers that OpensByPrefix
    // accepts open.
    if (Row().billPrefixes.isEmpty() || reports::OpensByPrefix(Row().billPrefixes, number))
        bill::viewBill(number);
}

void TFrmQueryReport::fillGainRates() {
    data::DataSet& rows = Data();
    const int gain = rows.fieldIndex(QStringLiteral("GainSum"));
    const int cost = rows.fieldIndex(QStringLiteral("CostSum"));
    // fieldIndex gives a negative index for a missing column. The fill runs only when both GainSum
    // and CostSum exist.
    if (gain >= 0 && cost >= 0)
        rows.fillColumn(rows.fieldIndex(QStringLiteral("GainRate")), [&](int r) {
            return reports::GainRate(rows.numberAt(r, gain), rows.numberAt(r, cost));
        });
}
