#pragma once

#include <QString>

class GridCells;
class TKZCustomDBGrid;

namespace data {

// What writing an export gave: the file, or why there is none.
struct ExportResult {
    enum Outcome { Written, Refused, Failed, Cancelled };
    Outcome outcome = Failed;
    QString file;     // Written: the file (with the extension the format adds)
    QString message;  // Refused, Failed: what the user is told

    static ExportResult written(const QString& file) { return {Written, file, {}}; }
    // Cells the format cannot hold; told as a notice before a file is asked for.
    static ExportResult refused(const QString& why) { return {Refused, {}, why}; }
    // A file that could not be written; told as an error.
    static ExportResult failed(const QString& why) { return {Failed, {}, why}; }
    // The user stopped it; nothing is told.
    static ExportResult cancelled() { return {Cancelled, {}, {}}; }
    bool ok() const { return outcome == Written; }
};

// One file format of exported cells. A format reads what it writes through GridCells; the
// exports of a grid hand it the grid's shown columns, for every format alike, so a field the
// grid leaves out (a cost withheld from the user) is in no file.
class ExportFormat {
public:
    virtual ~ExportFormat() = default;
    // As the save-file chooser names the kind of file.
    virtual QString name() const = 0;
    // With its dot.
    virtual QString extension() const = 0;
    // Why the format cannot hold the cells, asked before a file is; empty when it can.
    virtual QString refusal(const GridCells& cells) const;
    // Writes the open cells into the file; nothing incomplete is left behind.
    virtual ExportResult write(const GridCells& cells, const QString& path) const = 0;

    // "name (*.ext)" for the save-file chooser.
    QString filter() const;
};

// Tells the user a refusal or a failure; nothing for a file written or a cancelled export.
void showExportResult(const ExportResult& result);

// Why a grid has no cells to export: "网格参数不存在" without a grid, "Dataset is not active"
// without open rows; empty when it has.
QString missingCells(const TKZCustomDBGrid* grid);
// The grid's shown cells in the format; failed as missingCells says.
ExportResult writeGrid(const TKZCustomDBGrid* grid, const ExportFormat& format,
                       const QString& path);

// What the list and report windows' exports do: nothing without open rows; the format's refusal
// told; the file asked for through the save-file chooser unless given; the cells written, a
// failure told. Nothing is opened (data::previewExport offers that). Returns the file written,
// empty when none was.
QString exportGridToFile(TKZCustomDBGrid* grid, const ExportFormat& format,
                         const QString& fileName);

}  // namespace data
