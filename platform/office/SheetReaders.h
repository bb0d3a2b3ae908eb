#pragma once

#include "platform/office/ReadBounds.h"
#include "platform/office/XlsxReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace office {

// Reads the sheets of an .xls (BIFF) workbook through FreeXL into the same cells the .xlsx
// reader gives; dates become yyyy-MM-dd text. False with *error naming the file when it is
// missing, protected or not a sound workbook. keepGoing is asked now and then while the file is
// read; false cancels the reading.
bool readXls(const QString& path, QList<XlsxSheet>* sheets, QString* error = nullptr,
             const std::function<bool()>& keepGoing = {});
// Why a file that is neither an .xls nor an .xlsx, though it looks like one, cannot be read
// (a password-protected .xlsx is an encrypted package); empty when there is no such reason.
QString protectedWorkbookReason(const QString& path);

// Text of a file: UTF-16 of either byte order (with its byte-order mark, or told by its zero
// bytes where it has none), UTF-8 with or without
// one, otherwise GB18030 (which holds GBK), or Big5 (as Windows writes it, or with Hong Kong's
// characters, Big5-HKSCS) where GB18030 gives characters no text holds and Big5 reads every
// byte. A file is UTF-8 when it has the mark or its first line beyond ASCII is UTF-8; *badLine
// (from 1) then names the first line that is not, 0 when every line is. Read as GB18030
// (*gb18030 set), *badLine names the first line with bytes not valid in it; so it does for a file
// whose first line beyond ASCII is Big5 (*big5 set).
QString decodeText(const QByteArray& bytes, int* badLine = nullptr, bool* gb18030 = nullptr,
                   bool* big5 = nullptr);
// The first line (from 1) holding a character that a decoding gives for bytes it could not read
// as text (private use, the replacement character); 0 when there is none.
int unreadableLine(const QString& text);
// How a delimited text is read, and what the reading found.
struct TextReading {
    QChar delimiter;  // null: the one the text shows (below)
    // Rows kept (blank ones not counted): a row past them ends the reading, rowsLeft set.
    qsizetype maxRows = kMaxImportRows;
    // What the text and its cells may cost in memory (heldCellBytes each): a cell past it ends
    // the reading before it is held.
    qsizetype maxHeldBytes = kMaxHeldBytes;
    bool rowsLeft = false;  // set: rows were left past maxRows
};
// Characters other than those a delimited text is told by that its lines may be separated by
// (a space last).
inline QString otherSeparators() {
    return QStringLiteral(":/#~^!*+_= ");
}
// Delimited text: comma, semicolon, tab or | (the first line's most frequent, or the one Excel's
// first line "sep=;" names; where the lines above that line hold none of them but one of
// otherSeparators() but the space as often as it does, that one), double quotes around a value (a
// quote inside an unquoted value is a character), doubled quotes inside, ="0001" (also quoted
// whole, "=""0001""") the text 0001; lines end at LF, CR LF or a lone CR. Blank rows are left out;
// *rowNumbers gets each row's number (from 0) as spreadsheet programs count the rows, blank ones
// too. *error is set (and the rows read are returned) when a quote is never closed, the text has
// more than maxRows rows or a line more than kMaxImportColumns values; nothing is read when a line
// of a UTF-8 text is not UTF-8, a GB18030 text holds bytes not valid in it, the encoding is not
// known ("编码无法识别") or the cells would cost more than maxHeldBytes. keepGoing is asked now and
// then with the share read (0..1000); false cancels (*error then says so).
QList<QStringList> parseDelimited(const QByteArray& bytes, QString* error = nullptr,
                                  const std::function<bool(int)>& keepGoing = {},
                                  QList<int>* rowNumbers = nullptr, TextReading* how = nullptr);
// Text files beyond this size are not read (a text takes three times its size while read).
inline constexpr qint64 kMaxTextBytes = 256LL * 1024 * 1024;
bool readCsv(const QString& path, QList<QStringList>* rows, QString* error = nullptr,
             const std::function<bool(int)>& keepGoing = {}, QList<int>* rowNumbers = nullptr,
             TextReading* how = nullptr);

}  // namespace office
