#pragma once

#include <QByteArray>
#include <QString>

namespace text {

// GBK through iconv. A character GBK cannot hold becomes "?".
QByteArray toGbk(const QString& s);
QString fromGbk(const QByteArray& bytes);
// GB18030 holds every character and reads as GBK wherever GBK has the character.
QByteArray toGb18030(const QString& s);
// Text in any character set iconv knows (GB18030, CP1252...); empty when it knows none such.
// *exact is false when a byte was not a character of that set (it became "?"). GB18030 is read
// as Windows reads GBK text too: a byte 0x80 is the euro sign.
QString fromCharset(const QByteArray& bytes, const char* charset, bool* exact = nullptr);
// The same the other way; *exact is false when a character is not in the set (it became "?").
QByteArray toCharset(const QString& s, const char* charset, bool* exact = nullptr);

// Width in GBK bytes (a CJK character counts two).
int gbkLength(const QString& s);

}  // namespace text
