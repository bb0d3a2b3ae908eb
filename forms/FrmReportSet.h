#pragma once

#include "base/ReportPrint.h"
#include "base/ReportTemplates.h"
#include "platform/data/DataSet.h"

#include <QDialog>
#include <memory>

class QTableView;
class QLabel;
class QToolBar;
namespace data {
class DataSetModel;
}
namespace print {
class Report;
}

// "报表打印": the templates of one bill kind, with adding, renaming and deleting them, preview,
// printing and the designer. The bill window sets ReportClass and its two print queries, shows
// the window modally and frees it.
class TFrmReport : public QDialog {
    Q_OBJECT
public:
    explicit TFrmReport(QWidget* parent = nullptr);
    ~TFrmReport() override;

    QString ReportClass;
    QString ModuleCode;    // the bill's module: its 修改 right lets one design its templates
    PrintQuery MasterSql;  // the bill's header print query, "RPrintmst"
    PrintQuery DetailSql;  // the bill's line print query, "Rprintdlt"; may be empty

    // The start of the window: the template list and the print datasets. Runs once, when shown.
    void Open();

    void BtAddClick();
    void BtEditClick();
    void BtDeleteClick();
    void BtPreviewClick();
    void BtPrintClick();
    void BtDesignClick();

    data::DataSet& Rows() { return m_rows; }
    QTableView* Grid() const { return m_grid; }
    const ReportPrintData& PrintData() const { return m_data; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void LoadRows(const QString& keepCode = {});
    void CancelRow();
    void CommitEditor();
    bool StoreRow(data::DataSet& rows);
    bool CurrentRow(ReportTemplateRow* row);
    // The current template laid out; a damaged one is first offered back to the default.
    std::unique_ptr<print::Report> CurrentReport(bool offerDefault = true);
    void FocusName();
    // A template file that cannot be read: offers the default template back (the file kept
    // aside). True when it was put back.
    bool OfferDefault(const ReportTemplateRow& row, const QString& error);

    std::unique_ptr<ReportTemplates> m_templates;
    ReportPrintData m_data;
    data::DataSet m_rows;
    data::DataSetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    bool m_opened = false;
    bool m_cancelling = false;
};
