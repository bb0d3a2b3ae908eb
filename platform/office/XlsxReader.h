#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

struct zip;

namespace office {

struct XlsxCell {
    enum Kind { Empty, Number, Text, Boolean, Date, Formula };
    Kind kind = Empty;
    QString text;       // text, formula text, or a date as yyyy-MM-dd (with time when it has one)
    double number = 0;  // numbers, booleans (0/1) and dates (serial)
};

struct XlsxSheet {
    QString name;
    QMap<QPair<int, int>, XlsxCell> cells;  // (row, column) from 0
    QMap<int, double> columnWidths;         // set widths by column from 0
    int rowCount = 0;
    int columnCount = 0;
    XlsxCell cell(int row, int col) const { return cells.value({row, col}); }
};

// Reads the sheets of an .xlsx file: names, column widths, and cells with their kinds.
class XlsxReader {
public:
    bool open(const QString& path);
    // The same from the bytes of such a file.
    bool openData(const QByteArray& bytes);
    QStringList sheetNames() const;
    XlsxSheet sheet(int index) const { return m_sheets.value(index); }
    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    QString error() const { return m_error; }

private:
    bool read(zip* z);  // closes z

    QList<XlsxSheet> m_sheets;
    QString m_error;
};

// "A1" -> (0, 0); false when the text is not a cell address.
bool parseCellRef(const QString& ref, int* row, int* col);

}  // namespace office
