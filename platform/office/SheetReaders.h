#pragma once

#include "platform/office/XlsxReader.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace office {

// Bounds on what an outside file may make us hold.
inline constexpr int kMaxImportRows = 1'000'000;
inline constexpr int kMaxImportColumns = 256;

// Reads the sheets of an .xls (BIFF) workbook through FreeXL into the same cells the .xlsx
// reader gives; dates become yyyy-MM-dd text. False with *error naming the file when it is
// missing, protected or not a sound workbook.
bool readXls(const QString& path, QList<XlsxSheet>* sheets, QString* error = nullptr);

// Delimited text: comma, semicolon or tab (the first line's most frequent), double quotes around
// a value, doubled quotes inside. UTF-8 (with or without a byte-order mark) when the bytes are
// valid UTF-8, otherwise GBK.
QList<QStringList> parseDelimited(const QByteArray& bytes);
bool readCsv(const QString& path, QList<QStringList>* rows, QString* error = nullptr);

}  // namespace office
