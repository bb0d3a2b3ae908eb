#pragma once

#include "platform/office/XlsxReader.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>

namespace office {

// The values formula cells of an Excel 97-2003 workbook kept when it was last saved, by sheet
// name and (row, column) from 0: numbers, texts and Booleans (errors and empty results are left
// out). A text formula whose file kept no text, only 0 (as LibreOffice writes), is a Formula
// cell without value, for the caller to name. FreeXL gives formula cells as empty. Reads the
// compound file's "Workbook" stream itself and bounds every offset by the file; an unsound file
// gives what was found before the fault.
QHash<QString, QMap<QPair<int, int>, XlsxCell>> xlsFormulaValues(const QByteArray& file);

}  // namespace office
