/*
 * Gives the shared pieces of grid export: a default refusal that accepts all cells, the chooser
 * filter and reporting of results. exportGridToFile runs the whole flow, in which each step can
 * end it quietly: check for open rows, ask the format for a refusal, get a path, write, then
 * report.
 */
#include "components/data/ExportFormat.h"

#include "components/controls/KZMsgDlg.h"
#include "components/data/ExportPath.h"
#include "components/data/GridCells.h"
#include "components/data/KZDBGrid.h"
#include "platform/ui/MessageService.h"

namespace data {

QString ExportFormat::refusal(const GridCells&) const {
    return {};
}

QString ExportFormat::filter() const {
    // A format named "CSV" with ".csv" gives "CSV (*.csv)".
    return name() + QStringLiteral(" (*") + extension() + u')';
}

void showExportResult(const ExportResult& result) {
    // Written and Cancelled results show nothing.
    if (result.outcome == ExportResult::Refused)
        ShowMsg(TDefaultIcons::icWarning, QStringLiteral("提示"), result.message);
    else if (result.outcome == ExportResult::Failed)
        ui::error(QStringLiteral("错误"), result.message);
}

namespace {
const QString kNotActive = QStringLiteral("Dataset is not active");
}

QString missingCells(const TKZCustomDBGrid* grid) {
    if (!grid)
        return QStringLiteral("网格参数不存在");
    return GridCells(grid).active() ? QString() : kNotActive;
}

ExportResult writeGrid(const TKZCustomDBGrid* grid, const ExportFormat& format,
                       const QString& path) {
    // Missing cells come back as a Failed result; nothing is shown here.
    if (const QString why = missingCells(grid); !why.isEmpty())
        return ExportResult::failed(why);
    return format.write(GridCells(grid), path);
}

QString exportGridToFile(TKZCustomDBGrid* grid, const ExportFormat& format,
                         const QString& fileName) {
    const GridCells cells(grid);
    // A grid without open rows returns empty and shows no message.
    if (!cells.active())
        return {};
    if (const QString why = format.refusal(cells); !why.isEmpty()) {
        showExportResult(ExportResult::refused(why));
        return {};
    }
    // An empty fileName opens the chooser; cancelling it gives an empty path, which ends the
    // export.
    const QString path =
        fileName.isEmpty() ? askExportFile(grid, format.extension(), format.filter()) : fileName;
    if (path.isEmpty())
        return {};
    const ExportResult result = format.write(cells, path);
    showExportResult(result);
    // The failure has already been shown, so the caller only gets an empty name.
    if (!result.ok())
        return {};
    return result.file;
}

}  // namespace data
