#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TKZCustomDBGrid;
class TKZDBGrid;
class TKZFooterGrid;

// Copies what a grid shows into a new workbook: an optional title merged across, a bold grey
// centred row of the visible columns' captions (without the sort mark), then one framed row per
// record with typed cells in the grid's display formats, the columns as wide as in the grid, and
// an optional closing text. The user is asked where to save it; the file is then opened with
// the desktop's program for .xlsx files when ExcelVisible is set; where none opens it, a
// message names the file. A long export shows its progress and can be cancelled.
class TKZExcelExport : public QObject {
    Q_OBJECT
public:
    explicit TKZExcelExport(QObject* parent = nullptr);

    bool ExcelVisible = true;
    QString WorksheetName;  // empty: "导出数据"
    // Where the workbook is written; empty: asked through the save-file dialog.
    QString FileName;
    QString Title;        // merged across above the captions when set
    QString ClosingText;  // merged across below the rows when set
    // Asked every few hundred rows with the rows written; false cancels the export (nothing is
    // kept). Unset: a progress bar with a cancel button once the export takes longer than
    // ProgressDelayMs.
    std::function<bool(int done, int total)> progress;
    int ProgressDelayMs = 1000;

    // The system's data grid and the footer grid of the report windows.
    void Export(TKZDBGrid* grid);
    void Export(TKZFooterGrid* grid);
    // The file the last export wrote (empty when it wrote none).
    QString writtenFile() const { return m_written; }

    // office::columnLetters.
    static QString ColumnLetters(int number);
    // Opens a finished workbook; the desktop's default program unless replaced. Where nothing
    // opens it, a message names the file.
    static std::function<void(const QString& path)>& opener();
    // How the default opener asks the desktop; false when no program opened the file.
    static std::function<bool(const QString& path)>& desktopOpen();
    // What the message says when nothing opens the file: the kind of program that reads it.
    static QString programFor(const QString& path);

private:
    void exportGrid(TKZCustomDBGrid* grid);
    QString m_written;
};
