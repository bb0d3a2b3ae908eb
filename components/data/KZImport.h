#pragma once

#include <QString>

namespace data {
class DataSet;
}

// Reading a spreadsheet, a delimited text or a dBase file into an in-memory table of text
// fields, for the import wizard. Each returns false with *error naming the file when the file
// cannot be read; the table then stays empty.

// The row headerRow (from 1) gives the field names: each non-blank cell of the columns 1 to
// columns + 1 becomes a text field of that name ("1" appended while the name is taken); the
// rows below it are the records, at least `rows` of them when the sheet has them and every
// further row that holds a value (a blank row is left out). .xlsx, .xls, .csv and .txt.
bool ImportExcelToMemTable(const QString& file, int headerRow, data::DataSet& table, int rows,
                           int columns, QString* error = nullptr);
// Every field and record of a dBase file, values as text.
bool ImportDbfToMemTable(const QString& file, data::DataSet& table, QString* error = nullptr);
