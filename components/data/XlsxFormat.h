#pragma once

#include "components/data/ExportFormat.h"

#include <functional>

// Column letters for 1 to 156 ("A".."EZ"); empty beyond.
QString ExcelColumnName(int number);
// The number of lines of a text, as a list of lines counts them.
int CountTextLines(const QString& text);

namespace data {

// A workbook of what a grid shows: an optional title merged across, a bold grey centred row of
// the captions, then one framed row per record with typed cells (never formulas) in the grid's
// display formats, rows marked by CorvaneID bold (3: coloured too), the columns as wide as in
// the grid, and an optional closing text merged across.
class XlsxFormat : public ExportFormat {
public:
    QString WorksheetName;  // empty: "导出数据" (TKZExcelExport: the window's caption)
    QString Title;          // merged across above the captions when set
    QString ClosingText;    // merged across below the rows when set
    // Asked every 256 rows with the rows written; false cancels (nothing is kept). Unset: never.
    std::function<bool(int done, int total)> progress;

    QString name() const override { return QStringLiteral("Excel工作簿"); }
    QString extension() const override { return QStringLiteral(".xlsx"); }
    // More columns or rows than a sheet holds.
    QString refusal(const GridCells& cells) const override;
    ExportResult write(const GridCells& cells, const QString& path) const override;

private:
    int firstDataRow() const { return Title.isEmpty() ? 1 : 2; }
};

}  // namespace data
