#pragma once

#include "components/controls/FrmBase.h"
#include "masterdata/ImportData.h"
#include "platform/data/DataSet.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class TKZDBGrid;
namespace data {
class DataSetModel;
}

// 数据导入: reads a spreadsheet, a text table or a dBase file, shows it, maps its columns onto
// the master table's columns (the map kept per list), then imports the rows through the edit
// dialog's rules in one transaction.
class TFrmImportData : public TFrmDlgBase {
    Q_OBJECT
public:
    explicit TFrmImportData(QWidget* parent = nullptr);

    // What the list hands over: its grid (captions and fields of the default map), the
    // window's name (for the saved map), the target table and how to show the imported rows.
    TKZDBGrid* SourceGrid = nullptr;
    data::DataSet* SourceData = nullptr;
    QString SourceWindow;
    QString ImportMode;
    QString TargetTable;
    QString TemplateFile;
    std::function<void()> Reload;

    QStackedWidget* Pages;
    QLineEdit* EditFile;
    QToolButton* BtnFile;
    QRadioButton* RbExcel;
    QRadioButton* RbDbf;
    QRadioButton* RbSystem;
    QLineEdit* EditStartRow;
    QLineEdit* EditRowCount;
    QLineEdit* EditStartCol;
    QLineEdit* EditColCount;
    QLabel* SheetLabel;
    QComboBox* CbSheet;  // the workbook's visible sheets, shown when there are several
    QTableView* PreviewGrid;
    QTableWidget* FieldGrid;  // FieldName (hidden), 字段描述, 前导码, 导入字段, 默认值
    QPushButton* BtnSaveTemplate;
    QPushButton* BtnDeleteTemplate;
    QCheckBox* ChkOverwrite;  // 覆盖
    QPushButton* BtnPrior;
    QPushButton* BtnNext;
    QPushButton* BtnCancel;
    QProgressBar* Progress;

    data::DataSet& ImportTable() { return m_import; }
    ImportFieldMap FieldMap() const;
    void SetFieldMap(const ImportFieldMap& map);
    // The source field chosen for a target column (the combo box of its row).
    void SetSource(const QString& fieldName, const QString& sourceField);
    ImportOutcome LastOutcome() const { return m_outcome; }

    void NextClick();
    void PriorClick();
    void FileClick();
    // Reads the book's other sheet into the preview (the choice is saved with the map).
    void SheetChosen(const QString& sheet);
    QString Sheet() const { return m_sheet; }
    void SaveTemplateClick();
    void DeleteTemplateClick();

protected:
    void InitForm() override;

private:
    bool readSource(int columns);
    void showSheets(const QStringList& visible);
    void sourcesRead();
    void defaultMap();
    void runImport();
    void fillSourceChoices();

    data::DataSet m_import;
    QString m_sheet;  // the workbook's sheet read (or to read: the saved map's)
    data::DataSetModel* m_model = nullptr;
    ImportOutcome m_outcome;
};

// The lists' 从Excel导入: the wizard over the list's grid and data, for one master table.
void ShowImportData(QWidget* list, TKZDBGrid* grid, data::DataSet* rows, const QString& mode,
                    const QString& table, std::function<void()> reload);

// 导入检查: the refused rows (row, column, reason); accepted: import the good rows.
class TFrmImportCheck : public QDialog {
    Q_OBJECT
public:
    TFrmImportCheck(const ImportOutcome& checked, QWidget* parent = nullptr);
    QTableWidget* Rows;
    QPushButton* BtnGood;  // 导入正确的行
    QPushButton* BtnNone;  // 全部不导入
};
