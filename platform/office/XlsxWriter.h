#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace office {

// One-sheet .xlsx files with typed cells: text stays text (a leading "=" included), numbers are
// numbers, dates carry a date format. Nothing is ever written as a formula.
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
    // Rows and columns count from 0.
    void writeText(int row, int col, const QString& text);
    void writeNumber(int row, int col, double value);
    void writeBool(int row, int col, bool value);
    void writeDate(int row, int col, const QDate& date);
    void writeDateTime(int row, int col, const QDateTime& time);
    void setColumnWidth(int col, double width);
    // Writes the file; false with error() set when it could not be written.
    bool close();
    QString error() const { return m_error; }

    static QString sheetNameOf(const QString& name);
    // The width a text needs in character units: a CJK character counts as two.
    static double textWidth(const QString& text);

private:
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_dateTimeFormat = nullptr;
    QString m_error;
};

// Spreadsheet column letters of a 1-based column number: 1 "A", 27 "AA", 703 "AAA".
QString columnLetters(int number);

}  // namespace office
