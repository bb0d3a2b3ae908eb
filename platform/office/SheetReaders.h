#pragma once

#include "platform/office/XlsxReader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace office {

// Bounds on what an outside file may make us hold.
inline constexpr int kMaxImportRows = 1'000'000;
inline constexpr int kMaxImportColumns = 16384;  // Excel's widest sheet (XFD)

// Reads the sheets of an .xls (BIFF) workbook through FreeXL into the same cells the .xlsx
// reader gives; dates become yyyy-MM-dd text. False with *error naming the file when it is
// missing, protected or not a sound workbook. keepGoing is asked now and then while the file is
// read; false cancels the reading.
bool readXls(const QString& path, QList<XlsxSheet>* sheets, QString* error = nullptr,
             const std::function<bool()>& keepGoing = {});
// Why a file that is neither an .xls nor an .xlsx, though it looks like one, cannot be read
// (a password-protected .xlsx is an encrypted package); empty when there is no such reason.
QString protectedWorkbookReason(const QString& path);

// Text of a file: UTF-16 of either byte order (with its byte-order mark), UTF-8 with or without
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
// Delimited text: comma, semicolon, tab or | (the first line's most frequent, or the one Excel's
// first line "sep=;" names), double quotes around a value (a quote inside an unquoted value is
// a character), doubled quotes inside, ="0001" the text 0001; lines end at LF, CR LF or a lone
// CR. Blank rows are left out; *rowNumbers gets each row's number (from 0) as spreadsheet
// programs count the rows, blank ones too. *error is set (and the rows read are returned)
// when a quote is never closed, the text has more than kMaxImportRows rows or a line more than
// kMaxImportColumns values; nothing is read when a line of a UTF-8 text is not UTF-8, a GB18030
// text holds bytes not valid in it, or the encoding is not known ("编码无法识别"). keepGoing is
// asked now and then
// with the share read (0..1000); false cancels (*error then says so).
QList<QStringList> parseDelimited(const QByteArray& bytes, QString* error = nullptr,
                                  const std::function<bool(int)>& keepGoing = {},
                                  QList<int>* rowNumbers = nullptr);
bool readCsv(const QString& path, QList<QStringList>* rows, QString* error = nullptr,
             const std::function<bool(int)>& keepGoing = {}, QList<int>* rowNumbers = nullptr);

}  // namespace office
