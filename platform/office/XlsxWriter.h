#pragma once

// Spreadsheet cells are named by their column letters (office::columnLetters).
#include "platform/office/ColumnLetters.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

namespace office {

// How a cell looks: its number format (Excel's codes), font, fill, alignment and frame.
struct XlsxCellStyle {
    QString numberFormat;  // empty: General
    bool bold = false;
    int fontSize = 0;  // points; 0: the default
    QColor fontColor;  // invalid: the default
    QColor fill;       // invalid: none
    bool centred = false;
    bool bottom = false;  // aligned to the cell's bottom
    bool border = false;  // thin lines on all four edges
    bool operator==(const XlsxCellStyle&) const = default;
};

// One-sheet .xlsx files with typed cells: text stays text (a leading "=" included), numbers are
// numbers, dates carry a date format. Nothing is ever written as a formula. Rows are written in
// order and kept on disk as they come, so a large sheet takes little memory.
class XlsxWriter {
public:
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxRows = 1048576;

    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // A sheet name is cut to 31 characters; characters a sheet name may not hold become "_".
    bool open(const QString& path, const QString& sheetName);
    // A style for the cells written with it; the same style gives the same number.
    int addStyle(const XlsxCellStyle& style);
    // Rows and columns count from 0; rows in ascending order. style -1: none (dates get a date
    // format all the same).
    void writeText(int row, int col, const QString& text, int style = -1);
    void writeNumber(int row, int col, double value, int style = -1);
    void writeBool(int row, int col, bool value, int style = -1);
    // A day before 1900-01-01, which Excel has no serial for, is written as its text.
    void writeDate(int row, int col, const QDate& date, int style = -1);
    void writeDateTime(int row, int col, const QDateTime& time, int style = -1);
    // An empty cell that still shows its style (frame, fill).
    void writeBlank(int row, int col, int style);
    // One text over the cells firstCol..lastCol of a row.
    void writeMerged(int row, int firstCol, int lastCol, const QString& text, int style = -1);
    // Before the row is written.
    void setRowHeight(int row, double points);
    void setColumnWidth(int col, double width);
    // Writes the file; false with error() set when it could not be written.
    bool close();
    QString error() const { return m_error; }

    static QString sheetNameOf(const QString& name);
    // The width a text needs in character units: a CJK character counts as two.
    static double textWidth(const QString& text);

private:
    struct Sheet;
    std::unique_ptr<Sheet> m_sheet;  // from open() to close()
    QString m_error;
};

}  // namespace office
