#pragma once

#include "base/ModuleLog.h"
#include "forms/FrmBaseD.h"
#include "forms/TitleSort.h"
#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QProgressBar;
class QToolBar;
class QToolButton;
class TKZColumn;
class TKZFooterGrid;

namespace reports {
class GridReport;
struct ReportRow;
}  // namespace reports
namespace data {
class DataSetFetch;
}

// Base of every query and report window: the rows in a footer grid whose columns come from the
// window's column layout, sum footers by the footer rule, printing and preview of the grid with a
// page header and footer, Excel export, saving and editing the layout, sorting by a title click
// and the system-log rows. A report adds its condition, its SQL and its drill-down.
class TMDIBaseQuery : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TMDIBaseQuery(const QString& moduleCode, QWidget* parent = nullptr);
    ~TMDIBaseQuery() override;

    QToolBar* ToolBar1;
    QToolButton* BtExit;
    QToolButton* BtFind;
    QToolButton* BtPrint;
    QToolButton* BtInterface;
    QToolButton* BtHelp;
    QFrame* Panel1;             // caption band: the conditions bar, then the caption
    QHBoxLayout* ConditionBar;  // reports with their own conditions place them here
    QLabel* LbCaption;
    QFrame* Panel2;
    TKZFooterGrid* DBGridEh1;
    QMenu* PopupMenu1;              // 界面保存, 界面控制
    QMenu* PopupMenu2;              // 打印报表, 打印预览, 导出Excel
    QToolButton* BtLook = nullptr;  // the row's look button: what the current row stands for

    // What the current row opens (the look button and the grid's double-click).
    virtual void BtLookClick() {}
    // The menu's opening after the row's condition dialog: the condition and its period
    // caption (empty when the dialog has no period). A report that reads rows of a condition
    // shows them at once; by default the window only keeps both.
    virtual void OpenWith(const db::Condition& condition, const QString& periodCaption);
    // The menu's opening of a report that asks nothing.
    virtual void MenuStart() {}

    const QString& ModuleCode() const { return m_moduleCode; }
    // The report's row: what it asks, shows and opens (an empty row for a window without one).
    const reports::ReportRow& Row() const { return m_row; }
    const QString& WindowClass() const;
    const QString& ReportName() const { return m_log.Name(); }
    const QString& TableCode() const { return m_tableCode; }
    const QString& SortField() const { return m_sort.field(); }
    data::DataSet& Data() { return m_data; }

    // The condition the report runs with: a where fragment with bound values.
    db::Condition ConditionText;
    QString PeriodCaption;
    void SetPeriodCaption(const QString& caption);
    // "日期: 从" + first + " 到 " + last, dates as yyyy-MM-dd.
    static QString PeriodText(const QDate& from, const QDate& to);

    // Replaces the rows by the query's. The first rows show at once; the rest are read in
    // parts while the window stays live, with a progress bar, the rows read and 取消 once that
    // takes longer than ProgressDelayMs. A query that cannot run shows its message and keeps the
    // previous rows; one that fails while its rows are read, or is stopped (取消, closing the
    // window), leaves no rows. Returns whether all rows were read. With keepOrder the rows are
    // shown in that field's order as they come (data::DataSetFetch).
    bool RunQuery(const QString& sql, const QVariantList& values = {},
                  const QString& keepOrder = {});
    // Rows read before the window first shows them, and the time a part of the rest may take:
    // a tenth of a second still answers keys at once, and each part's repaint and placing of
    // its rows weigh a third of what they did at 40 ms.
    int FirstRows = 200;
    int PartMs = 100;
    int ProgressDelayMs = 1000;
    bool Loading() const { return m_loading; }
    // Stops a query being read (取消).
    void CancelLoad();
    // For a command that needs every row (an export, a chart, a printout): while a query is
    // read, reads the rest now, with the load bar and 取消. False when the read was stopped or
    // failed, so that nothing is done with a part of the rows.
    bool WholeResult();
    // Runs between two parts of a read, where the window takes the user's commands: a test holds
    // the read there.
    std::function<void()> BetweenParts;
    QFrame* LoadPanel;  // shown while a long query is read: progress, rows read, 取消
    QProgressBar* LoadProgress;
    QLabel* LbLoaded;
    QPushButton* BtCancelLoad;
    // The same for a saved query with parameters.
    bool RunSavedQuery(const QString& name, const QVariantMap& values);
    // Runs a longer step of a report while the wait window shows.
    void WithWaitWindow(const std::function<void()>& step);
    // The same for a computation that reads the books: a database failure says 统计失败 and
    // gives false.
    bool ComputeWithWaitWindow(const std::function<void()>& step);

    // 查询: the query step, then the report's own query.
    void Find();
    // The query step of 查询: the browse right; the condition emptied. False when refused.
    bool BtFindClick();
    // The clear step: the caption back to "日期:" and the rows closed.
    void BtClearClick();
    void BtPrintClick();
    void N1Click();  // 打印报表
    void N4Click();  // 打印预览
    void N7Click();  // 导出Excel
    void N2Click();  // 界面保存
    void N3Click();  // 界面控制
    void TitleClick(TKZColumn* column);
    // The calculator: the program's one calculator window, brought to the front.
    void CaculateClick();
    // Shows or hides a button of the tool bar.
    void SetToolButtonVisible(QToolButton* button, bool visible);
    // The grid as the printout shows it.
    std::unique_ptr<reports::GridReport> MakePrintReport();

protected:
    // Runs once, at the first show: the caption, the log row and the columns, then InitReport.
    void InitForm() override;
    // A report's own start: display formats, default conditions, the focus. Where it leaves
    // no focus, the window opens in its first condition field, else in the grid.
    virtual void InitReport() {}
    // Enter in a condition field of the bar goes to the next one; in the last it runs 查询.
    // A report that handles Enter in a field itself does so before this.
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The condition fields of the bar that take the focus, left to right.
    QList<QWidget*> ConditionFields() const;
    void done(int result) override;
    // The grid's columns again from the layout, with the footer rule.
    void RebuildColumns();
    // Windows whose layout follows what they show (the bill queries) switch it here.
    void SetTableCode(const QString& tableCode);
    // A grid's columns from the visible rows of a layout: caption, centred title, width.
    static void FillColumns(TKZFooterGrid* grid, const QString& tableCode);
    // Saves the grid's shown columns (order and widths) into a layout.
    void SaveGridLayout(TKZFooterGrid* grid, const QString& tableCode);
    // Reports that show their own rows switch the title sort off.
    bool SortOnTitleClick = true;
    // The concrete query of 查询, after the query step granted it.
    virtual void FindClick() {}
    // The rows of a query replaced the shown ones: called before the window takes the user's
    // next command, while the rest may still be read.
    virtual void RowsReplaced() {}
    // Every row of the query is read (once per query, before RunQuery returns true).
    virtual void RowsComplete() {}
    // One query at a time: while one is read, says so and returns true.
    bool RefusedWhileLoading();
    // Footers of the report's own, after the layout's columns and the footer rule.
    virtual void AddFooters() {}
    // The caption of the footer row's sums.
    void nameTheSums();
    // Pieces of the conditions bar, added left to right: a labelled date picker, a labelled
    // edit with its picker button, a button; and the tool button that opens what the current
    // row stands for (also the grid's double-click).
    QDateEdit* AddDateEdit(const QString& label, const QString& name);
    QLineEdit* AddPickEdit(const QString& label, const QString& name, const QString& buttonName,
                           QPushButton** button);
    QPushButton* AddBarButton(const QString& name, const QString& text);
    QToolButton* AddLookButton(const QString& text, const std::function<void()>& look);
    // The tool button of the calculator command ("计算器").
    QToolButton* AddCalculatorButton();
    // A number field of the rows shown at the given decimals; declared when not there yet, so
    // that a format set before the first query holds.
    void SetFieldFormat(const QString& field, int decimals);

private:
    bool allowed(const QString& right);
    // The print right and every row: what a printout or an export of the grid needs.
    bool outputAllowed();
    bool readRows(const std::function<void()>& read);
    // The rest of the rows after the first part; false when cancelled.
    bool readRest(data::DataSetFetch& fetch);
    // One part of the rest, after the window took the user's commands; false once the read
    // ended (all read, stopped, failed) or the window is gone.
    bool readPart(const QPointer<TMDIBaseQuery>& self);
    void setLoading(bool on);

    QString m_moduleCode;
    const reports::ReportRow& m_row;
    ModuleLog m_log;
    QString m_tableCode;
    TitleSort m_sort;
    data::DataSet m_data;
    bool m_initialised = false;
    bool m_loading = false;
    bool m_cancelled = false;
    data::DataSetFetch* m_fetch = nullptr;  // the read under way
    QString m_loadError;
    QElapsedTimer m_loadClock;
};
