/*
 * Maps each named exporter onto the shared format writers. data::writeGrid does the work, and
 * raised either turns a failed ExportResult into a TKZDBToTextError or yields the path of the file
 * written. The printer builds its field list from the data set itself before handing the pages to
 * PageFormat.
 */
#include "components/data/KZDBTrans.h"

#include "components/data/ExportFormats.h"
#include "components/data/GridCells.h"
#include "platform/data/DataSet.h"

namespace {
// The Part-named operations raise what the formats report.
QString raised(const data::ExportResult& result) {
    if (!result.ok())
        throw TKZDBToTextError(result.message);
    return result.file;
}
}  // namespace

// ---- text

QString TKZDatasetToText::ExportGridToText(TKZCustomDBGrid* grid, const QString& fileName) {
    return raised(data::writeGrid(grid, *this, fileName));
}

// ---- HTML

QStringList TKZDataSetToHTML::htmlLines(TKZCustomDBGrid* grid) const {
    // missingCells returns a non-empty reason when the grid cannot supply cells. That reason
    // becomes the thrown message.
    if (const QString why = data::missingCells(grid); !why.isEmpty())
        throw TKZDBToTextError(why);
    return lines(GridCells(grid));
}

void TKZDataSetToHTML::ExportGridToHTML(TKZCustomDBGrid* grid, const QString& fileName) {
    raised(data::writeGrid(grid, *this, fileName));
}

// ---- DBF

QString TKZDataSetToDBF::ExportGridToDBF(TKZCustomDBGrid* grid, const QString& fileName) {
    return raised(data::writeGrid(grid, *this, fileName));
}

// ---- printer

int TKZDatasetToPrinter::Print(QPagedPaintDevice* device) {
    const data::DataSet* ds = DataSet;
    if (!ds)
        return 0;
    // Work on a copy, so the widths appended below never pile up in this exporter's own settings
    // across calls.
    data::PageFormat pages = *this;
    QStringList fields;
    // Named columns the data set lacks are skipped together with their width, which keeps fields
    // and Widths aligned index by index.
    for (const auto& [name, width] : Columns)
        if (ds->fieldIndex(name) >= 0) {
            fields << name;
            pages.Widths << width;
        }
    // With no columns configured, every visible field is printed and Widths stays as copied.
    if (Columns.isEmpty())
        for (int fi = 0; fi < ds->fieldCount(); ++fi)
            if (ds->field(fi).visible)
                fields << ds->field(fi).name;
    return pages.print(GridCells(ds, fields), device);
}
