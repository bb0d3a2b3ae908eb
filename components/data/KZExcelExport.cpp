/*
 * Both Export overloads hand their grid to exportGrid, which works on a copy of this object's
 * sheet settings, names the sheet, supplies a progress callback unless one is set, writes the
 * workbook and, when ExcelVisible is set, opens the preview for the written file.
 */
#include "components/data/KZExcelExport.h"

#include "components/controls/KZMsgDlg.h"
#include "components/data/KZFooterGrid.h"
#include "components/data/SheetPrintout.h"
#include "components/data/TaskProgress.h"
#include "platform/office/ColumnLetters.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

TKZExcelExport::TKZExcelExport(QObject* parent) : QObject(parent) {}

QString TKZExcelExport::ColumnLetters(int number) {
    return office::columnLetters(number);
}

void TKZExcelExport::Export(TKZDBGrid* grid) {
    exportGrid(grid);
}

void TKZExcelExport::Export(TKZFooterGrid* grid) {
    exportGrid(grid);
}

void TKZExcelExport::exportGrid(TKZCustomDBGrid* grid) {
    // A copy of the XlsxFormat part, so the name and callback filled in below never change this
    // object's settings for its next export.
    data::XlsxFormat sheet = *this;
    // The sheet is named after the window it comes from.
    if (sheet.WorksheetName.isEmpty())
        sheet.WorksheetName = data::exportCaption(grid);
    // The bar's delay counts from the first row, not from the question where to save.
    std::optional<TaskProgress> shown;
    // The lambda holds shown by reference; it is called only from inside exportGridToFile, so
    // shown outlives every call, and the bar first appears with the first row.
    sheet.progress = progress ? progress : [&](int done, int total) {
        if (!shown)
            shown.emplace(grid->window(), QStringLiteral("正在导出到Excel..."), ProgressDelayMs);
        return shown->step(done, total);
    };
    // Empty when nothing was written, and then no preview opens.
    m_written = data::exportGridToFile(grid, sheet, FileName);
    if (!m_written.isEmpty() && ExcelVisible)
        data::previewExport(grid, Title, ClosingText, m_written, OpenCaption());
}

QString TKZExcelExport::OpenCaption() {
    return QStringLiteral("用表格程序打开(&O)");
}
