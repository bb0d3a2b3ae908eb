#pragma once

#include "base/ColumnLayout.h"
#include "base/ModuleLog.h"
#include "base/ReportPrint.h"
#include "forms/FrmBaseD.h"
#include "forms/TitleSort.h"
#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"

#include <QList>
#include <QPair>
#include <memory>

class QCheckBox;
class QFrame;
class QMenu;
class QAction;
class QPushButton;
class QToolBar;
class QToolButton;
class TKZColumn;
class TKZDBGrid;

// Builds the grid's columns from the visible rows of a layout, in their order: one column per
// row (a row naming no field gives a column without data), caption and width from the row
// found by ColumnLayouts::findColumn, titles centred. Existing columns are removed first.
void ApplyGridLayout(TKZDBGrid* grid, const QList<LayoutColumn>& rows);

// Base of the master-data lists: one business table in a read-only grid built from the
// window's column layout, with add, edit, delete, search, print, Excel export, the layout
// commands, sorting by a title click and the system-log rows. A concrete list opens its data
// in InitForm (after this base's), and implements AddRecord, EditRecord and CanDelete.
class TMDIBaseData : public TFrmBaseD {
    Q_OBJECT
public:
    // moduleCode names the window's rights, its layout and its registry row.
    explicit TMDIBaseData(const QString& moduleCode, QWidget* parent = nullptr);
    ~TMDIBaseData() override;

    QFrame* Panel1;  // the concrete list's search bar
    QFrame* Panel2;  // title band
    QPushButton* BtHelp;
    QFrame* Panel3;
    QCheckBox* ChkAdd;  // propose the next code when adding
    QToolBar* ToolBar1;
    QToolButton* BtAdd;
    QToolButton* BtEdit;
    QToolButton* BtDelete;
    QToolButton* BtFind;
    QToolButton* BtPrint;
    QToolButton* BtInterface;
    QToolButton* BtExit;
    TKZDBGrid* DBGrid1;
    QMenu* PopupMenu1;  // 界面: 保存界面, 显示控制
    QMenu* PopupMenu2;  // 打印 drop-down: 报表预览, 报表设计, 导出Excel

    const QString& ModuleCode() const { return m_moduleCode; }
    const QString& ModuleName() const { return m_log.Name(); }
    const QString& TableCode() const { return m_tableCode; }
    const QString& KeyColumn() const { return m_keyColumn; }
    const db::Condition& ListFilter() const { return m_filter; }
    const QString& SortField() const { return m_sort.field(); }
    data::DataSet& Data() { return m_data; }
    // The print data of the last print query (RPrint and RTitle); null before one was built.
    const ReportPrintData* PrintData() const { return m_print.get(); }

    QString ReportFile;  // template under Report/, e.g. "GoodsData.rmf"
    QString HelpTopic;   // kept with the window; help opens the help file itself

    // Commands.
    void BtAddClick();
    void BtEditClick();
    void BtDeleteClick();
    void BtFindClick();
    void BtPrintClick();
    // Opening the print drop-down: the print right and the print query, then the menu at the
    // button. False (and no menu) when refused or when nothing can be printed.
    bool OpenPrintMenu();
    void PreviewClick();
    void DesignClick();
    void ExcelClick();
    void BtInterfaceClick();
    void SaveLayoutClick();
    void ShowControlClick();
    void TitleClick(TKZColumn* column);

protected:
    void InitForm() override;
    // Asked before a delete; a refusal shows its own message.
    virtual bool CanDelete() { return true; }
    // The edit dialog in add or edit mode, after the right was granted.
    virtual void AddRecord() {}
    virtual void EditRecord() {}

    // Opens the list with its SQL (kept for the reloads after a delete). firstThousand: the
    // SQL shows only the first 1000 rows, and so does the print. A failing query shows its
    // message and keeps the rows shown; returns whether the list was read.
    bool OpenData(const QString& sql, const QVariantList& values = {}, bool firstThousand = false);
    // The grid's columns again by the layout.
    void RebuildColumns();
    // The filter the print query applies: a concrete list that opens its own SQL or has its
    // own search bar sets it (empty: every row).
    void SetListFilter(const db::Condition& filter) { m_filter = filter; }

    void done(int result) override;

private:
    // Builds the print query and its data; false (with a message) when there is nothing to
    // print or the query fails.
    bool preparePrint();
    std::unique_ptr<print::Report> makeReport();
    bool allowed(const QString& right);

    QString m_moduleCode;
    ModuleLog m_log;
    QString m_tableCode;
    QString m_keyColumn;
    db::Condition m_filter;
    TitleSort m_sort;
    data::DataSet m_data;
    QString m_sql;
    QVariantList m_values;
    bool m_firstThousand = false;
    std::unique_ptr<ReportPrintData> m_print;
};
