#include "components/data/KZExcelExport.h"

#include "components/controls/KZMsgDlg.h"
#include "components/data/GridCells.h"
#include "components/data/KZFooterGrid.h"
#include "components/data/SheetPrintout.h"
#include "components/data/TaskProgress.h"
#include "platform/office/ColumnLetters.h"
#include "platform/windows/PreviewDialog.h"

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
    data::XlsxFormat sheet = *this;
    // The sheet is named after the window it comes from.
    if (sheet.WorksheetName.isEmpty())
        sheet.WorksheetName = data::exportCaption(grid);
    // The bar's delay counts from the first row, not from the question where to save.
    std::optional<TaskProgress> shown;
    sheet.progress = progress ? progress : [&](int done, int total) {
        if (!shown)
            shown.emplace(grid->window(), QStringLiteral("正在导出到Excel..."), ProgressDelayMs);
        return shown->step(done, total);
    };
    m_written = data::exportGridToFile(grid, sheet, FileName, false);
    if (m_written.isEmpty() || !ExcelVisible)
        return;
    // The sheet as it prints, in the program's own preview. The spreadsheet program is started
    // only when asked from there: started unasked it comes up seconds later on top of whatever
    // the user has gone on to, and takes the keys meant for it.
    const data::SheetPrintout printout(GridCells(grid), Title, ClosingText);
    const QString written = m_written;
    print::previewReport(printout.report(), grid->window(),
                         {{OpenCaption(), [written](QDialog* preview) {
                               preview->accept();
                               if (opener())
                                   opener()(written);
                           }}});
}

QString TKZExcelExport::OpenCaption() {
    return QStringLiteral("用表格程序打开(&O)");
}
