#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace data {
class DataSet;
}

// Reading a spreadsheet, a delimited text or a dBase file into an in-memory table of text
// fields, for the import wizard. Each returns false with *error naming the file when the file
// cannot be read; the table then stays empty.

// The row headerRow (from 1) gives the field names: each non-blank cell of the columns 1 to
// columns + 1 becomes a text field of that name ("1" appended while the name is taken); the
// rows below it are the records, at least `rows` of them when the sheet has them and every
// further row that holds a value (a blank row is left out). .xlsx, .xls, .csv, .txt and .tsv
// (tab-separated). One sheet of a workbook is read: the one *sheet asks for, else the first
// visible one (a template's hidden instruction sheet is passed over). A file of more rows below
// the header than an import takes (refused at the first row past them), whose cells would cost
// more memory than may be held, or whose cells of those columns hold formulas without a computed
// value, is refused with the reason. keepGoing is asked now and then while the file is read,
// with the share done (0..1000, -1 when not known); false cancels the reading. Rows of a text
// count as a spreadsheet program shows them, blank ones too. *notes names the header's columns
// left past the column count, and a text read as one column for want of a separator.
using ReadProgress = std::function<bool(int permille)>;
struct SheetChoice {
    QString wanted;       // the sheet to read; empty or not a visible sheet: the first visible one
    QStringList visible;  // the book's visible sheets, in order (set by the reading)
    QString read;         // the sheet that was read
};
bool ImportExcelToMemTable(const QString& file, int headerRow, data::DataSet& table, int rows,
                           int columns, QString* error = nullptr,
                           const ReadProgress& keepGoing = {}, SheetChoice* sheet = nullptr,
                           QStringList* notes = nullptr);
// Every field and record of a dBase file, values as text (a number field's junk as it stands).
// *notes gets what was left out of the reading. A table without records has no data.
bool ImportDbfToMemTable(const QString& file, data::DataSet& table, QString* error = nullptr,
                         QStringList* notes = nullptr, const ReadProgress& keepGoing = {});
