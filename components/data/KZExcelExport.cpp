#include "components/data/KZExcelExport.h"

#include "components/controls/KZMsgDlg.h"
#include "components/data/GridCells.h"
#include "components/data/KZFooterGrid.h"
#include "components/data/SheetPrintout.h"
#include "components/data/TaskProgress.h"
#include "platform/office/ColumnLetters.h"
#include "platform/print/PreviewDialog.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <optional>

TKZExcelExport::TKZExcelExport(QObject* parent) : QObject(parent) {}

QString TKZExcelExport::ColumnLetters(int number) {
    return office::columnLetters(number);
}

std::function<bool(const QString&)>& TKZExcelExport::desktopOpen() {
    static std::function<bool(const QString&)> open = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return open;
}

QString TKZExcelExport::programFor(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"rtf" || suffix == u"doc" || suffix == u"docx"
               ? QStringLiteral("文字处理程序(如Word、WPS文字或LibreOffice Writer)")
               : QStringLiteral("电子表格程序(如Excel、WPS表格或LibreOffice Calc)");
}

std::function<void(const QString&)>& TKZExcelExport::opener() {
    static std::function<void(const QString&)> open = [](const QString& path) {
        // Where no program opens the file, the user still learns where it is.
        if (!desktopOpen() || !desktopOpen()(path))
            ShowMsg(TDefaultIcons::icInformation, QStringLiteral("提示"),
                    QStringLiteral("数据已导出到文件:\n%1\n\n没有找到可以打开此文件的程序，"
                                   "请用%2打开它。")
                        .arg(QDir::toNativeSeparators(path), programFor(path)));
    };
    return open;
}

void TKZExcelExport::Export(TKZDBGrid* grid) {
    exportGrid(grid);
}

void TKZExcelExport::Export(TKZFooterGrid* grid) {
    exportGrid(grid);
}

void TKZExcelExport::exportGrid(TKZCustomDBGrid* grid) {
    data::XlsxFormat sheet = *this;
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
    // The sheet as it prints, in the program's own preview, before the workbook is handed on.
    const data::SheetPrintout printout(GridCells(grid), Title, ClosingText);
    print::previewReport(printout.report(), grid->window());
    if (opener())
        opener()(m_written);
}
