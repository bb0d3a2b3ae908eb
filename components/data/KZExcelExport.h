#pragma once

#include "components/data/ExportPath.h"
#include "components/data/XlsxFormat.h"

#include <QObject>
#include <QString>
#include <functional>

class TKZCustomDBGrid;
class TKZDBGrid;
class TKZFooterGrid;

// Copies what a grid shows into a new workbook as data::XlsxFormat lays it out, its sheet named
// after the grid's window unless WorksheetName is set. The user is asked where to save it; with
// ExcelVisible set the sheet is then shown in the program's own print preview
// (data::SheetPrintout), whose button OpenCaption() closes it and opens the file with the
// desktop's program for .xlsx files (where none opens it, a message names the file); nothing is
// opened unasked. A long export shows its progress and can be cancelled.
class TKZExcelExport : public QObject, public data::XlsxFormat {
    Q_OBJECT
public:
    explicit TKZExcelExport(QObject* parent = nullptr);

    bool ExcelVisible = true;
    // Where the workbook is written; empty: asked through the save-file dialog.
    QString FileName;
    // progress unset: a progress bar with a cancel button once the export takes longer than
    // ProgressDelayMs.
    int ProgressDelayMs = 1000;

    // The system's data grid and the footer grid of the report windows.
    void Export(TKZDBGrid* grid);
    void Export(TKZFooterGrid* grid);
    // The file the last export wrote (empty when it wrote none).
    QString writtenFile() const { return m_written; }

    // office::columnLetters.
    static QString ColumnLetters(int number);
    // Opens a finished workbook (data::fileOpener, which every export uses).
    static std::function<void(const QString& path)>& opener() { return data::fileOpener(); }
    static std::function<bool(const QString& path)>& desktopOpen() { return data::desktopOpen(); }
    static QString programFor(const QString& path) { return data::programFor(path); }
    // The preview's button that hands the workbook to the spreadsheet program.
    static QString OpenCaption();

private:
    void exportGrid(TKZCustomDBGrid* grid);
    QString m_written;
};
