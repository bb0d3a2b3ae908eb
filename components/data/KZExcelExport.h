#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <functional>

namespace data {
class DataSet;
}
class TKZCustomDBGrid;
class TKZDBGrid;
class TKZFooterGrid;

enum TStyleColumnWidth { cwDefault, cwOwnerWidth, cwAutoFit };

// Copies what a grid shows into a new workbook: a title row of the visible columns' captions,
// then one row per record, typed cells and widths fitted to the texts. The file is opened with
// the desktop's program for .xlsx files when ExcelVisible is set; where none opens it, a message
// names the file.
class TKZExcelExport : public QObject {
    Q_OBJECT
public:
    explicit TKZExcelExport(QObject* parent = nullptr);

    bool ExcelVisible = true;
    QString WorksheetName;  // empty: "导出数据"
    // Kept as settings; the output does not depend on them.
    QFont FontTitles;
    QFont FontData;
    int OrientationTitles = 0;
    TStyleColumnWidth StyleColumnWidth = cwDefault;
    int ColumnWidth = 0;
    data::DataSet* Dataset = nullptr;
    // Where the workbook is written; empty: a new file in the temporary folder.
    QString FileName;

    // The system's data grid and the footer grid of the report windows.
    void Export(TKZDBGrid* grid);
    void Export(TKZFooterGrid* grid);
    // The file the last export wrote (empty when it wrote none).
    QString writtenFile() const { return m_written; }

    static QString ColumnLetters(int number);
    // Opens a finished workbook; the desktop's default program unless replaced. Where nothing
    // opens it, a message names the file.
    static std::function<void(const QString& path)>& opener();
    // How the default opener asks the desktop; false when no program opened the file.
    static std::function<bool(const QString& path)>& desktopOpen();

private:
    void exportGrid(TKZCustomDBGrid* grid);
    QString m_written;
};
