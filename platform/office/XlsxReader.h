#pragma once

#include "platform/office/ReadBounds.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>

struct zip;

namespace office {

struct XlsxCell {
    // Formula: a formula whose file keeps no computed value (text holds the formula).
    enum Kind { Empty, Number, Text, Boolean, Date, Formula };
    Kind kind = Empty;
    // Text, formula text, or a date as yyyy-MM-dd (with time when it has one); a time of day as
    // HH:mm:ss and an elapsed time as hours:mm:ss.
    QString text;
    double number = 0;  // numbers, booleans (0/1) and dates (serial)
};

struct XlsxSheet {
    QString name;
    // Hidden or very hidden in the book, or no table (a chart, dialog or macro sheet): passed over.
    bool hidden = false;
    QMap<QPair<int, int>, XlsxCell> cells;  // (row, column) from 0
    QMap<int, double> columnWidths;         // set widths by column from 0
    int rowCount = 0;
    int columnCount = 0;
    bool rowsLeft = false;  // the reading ended at a limit of rows with values
    XlsxCell cell(int row, int col) const { return cells.value({row, col}); }
};

// How a cell's number format shows a number.
enum class NumberFormatKind { Number, Date, Time, Elapsed };
NumberFormatKind numberFormatKind(int id, const QString& code);
// The digits a format of zeros alone pads a whole number to ("0000000000000": 13); 0 otherwise.
int zeroPaddedWidth(const QString& code);
// A number cell as its format shows it: a date, a time or an elapsed time as text (with the
// serial kept), a whole number under a format of zeros as text padded to its width; serial is
// in the 1900 date system.
XlsxCell formattedNumber(double number, NumberFormatKind kind, int zeroWidth);

// Why an OpenDocument spreadsheet is not read, and the way out; flat: the one-file XML form
// (.fods) rather than the package (.ods).
QString openDocumentRefusal(bool flat);

// Reads the sheets of an .xlsx file: names, column widths, and cells with their kinds.
class XlsxReader {
public:
    // Bound of what one file may make us keep, in all: the small parts read whole, and the
    // cells and shared strings held, each as it costs in memory (a sheet and the shared strings
    // are read as they unpack, each unpacking at most 128 MiB beyond 16 bytes for each byte it
    // makes us keep). The cell past it ends the reading, before it is held.
    static constexpr qsizetype kMaxTotalBytes = kMaxHeldBytes;

    bool open(const QString& path);
    // The same from the bytes of such a file.
    bool openData(const QByteArray& bytes);
    // Reads the cells of this sheet only (from 0; -1: every sheet); the others keep their names.
    void setOnlySheet(int index) { m_only = index; }
    // Cells of columns from maxColumns on are left out; the first cell of a row past maxRows rows
    // with values ends the sheet's reading, its rowCount then that row + 1 and rowsLeft set.
    // Cells without a value (formatting alone) never count, nor do empty rows.
    void setLimits(int maxRows, int maxColumns) {
        m_maxRows = maxRows;
        m_maxColumns = maxColumns;
    }
    // What the file may make us keep in all (kMaxTotalBytes unless set lower); set lower, it
    // also bounds the 128 MiB a part may unpack beyond what it makes us keep.
    void setMaxTotalBytes(qsizetype bytes) { m_maxTotal = std::min(bytes, kMaxTotalBytes); }
    // Called now and then while a sheet is read with the share done (0..1000); false cancels.
    std::function<bool(int permille)> progress;
    QStringList sheetNames() const;
    XlsxSheet sheet(int index) const { return m_sheets.value(index); }
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    QString error() const { return m_error; }

private:
    QString fileError(const QString& why) const;
    bool read(zip* z);  // closes z

    QList<XlsxSheet> m_sheets;
    QString m_error;
    QString m_path;  // empty when read from bytes
    int m_only = -1;
    int m_maxRows = 1048576;
    int m_maxColumns = 16384;
    qsizetype m_maxTotal = kMaxTotalBytes;
};

// "A1" -> (0, 0); false when the text is not a cell address.
bool parseCellRef(const QString& ref, int* row, int* col);

}  // namespace office
