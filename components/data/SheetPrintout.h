#pragma once

#include "platform/data/DataSet.h"
#include "platform/print/ReportRenderer.h"

#include <QString>
#include <memory>

class GridCells;
class TKZCustomDBGrid;

namespace data {

// What an Excel export wrote, as the program's own printout of the sheet: the title merged
// across in bold, the captions bold and centred, every cell framed and shown in its column's
// format (numbers to the right), the closing text below the rows. The columns are as wide as in
// the grid, on a landscape page when the portrait one is too narrow, scaled down when still wider.
class SheetPrintout {
public:
    SheetPrintout(const GridCells& cells, const QString& title, const QString& closingText);
    ~SheetPrintout();
    SheetPrintout(const SheetPrintout&) = delete;
    SheetPrintout& operator=(const SheetPrintout&) = delete;

    const print::Report& report() const { return *m_report; }

private:
    DataSet m_rows;
    std::unique_ptr<print::Report> m_report;
};

// Ends an export of the grid that wrote `file`: what was written, as the SheetPrintout of the
// grid's cells, in the program's own print preview, whose button `openCaption` closes it and
// hands the file to the desktop's program (data::fileOpener). Nothing is opened unasked: a
// program started unasked comes up seconds later on top of whatever the user has gone on to, and
// takes the keys meant for it.
void previewExport(TKZCustomDBGrid* grid, const QString& title, const QString& closingText,
                   const QString& file, const QString& openCaption);

}  // namespace data
