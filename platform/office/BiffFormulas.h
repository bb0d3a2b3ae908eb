#pragma once

#include "platform/office/XlsxReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

namespace office {

inline constexpr int kBiff8 = 0x0600;  // the BOF version of Excel 97 and later

// What our own reader of an Excel 97-2003 workbook finds: the version its first BOF record
// names, whether it is encrypted, and (for BIFF8 only) its worksheets with their cells as their
// formats show them (charts, macro and dialog sheets as hidden ones without cells; as the .xlsx
// reader gives them; formula cells with the values the book kept,
// errors as their text) and which cells are formulas. It reads the compound file's stream itself
// and bounds every offset by the file; an unsound file gives what was found before the fault.
struct BiffBook {
    int version = 0;  // 0: no workbook stream or no BOF record
    bool encrypted = false;
    // An older "Book" stream beside the "Workbook" one, as "Excel 97 & 5.0/95" books keep the
    // same sheets twice (the older copy without the characters of its code page).
    bool bookBeside = false;
    // A string of the shared string table goes on past its records (into a record that is not
    // theirs, or past the file's end), or a cell names a string past those the table holds: the
    // book's texts cannot be trusted. The count the table states is not looked at.
    bool sharedStringsCut = false;
    QList<XlsxSheet> sheets;
    QList<QSet<QPair<int, int>>> formulas;  // by sheet
};
BiffBook readBiff(const QByteArray& file);

// The values formula cells of an Excel 97-2003 workbook kept when it was last saved, by sheet
// name and (row, column) from 0: numbers (as their formats show them), texts, Booleans and errors
// (as their text); empty results are left out. A text formula whose file kept no text, only 0 (as
// LibreOffice writes), is a Formula cell without value, for the caller to name. FreeXL gives
// formula cells as empty. Reads the compound file's "Workbook" stream itself and bounds every
// offset by the file; an unsound file gives what was found before the fault.
QHash<QString, QMap<QPair<int, int>, XlsxCell>> xlsFormulaValues(const QByteArray& file);

}  // namespace office
