#pragma once

#include <QByteArray>
#include <QString>

namespace text {

// GBK through iconv. A character GBK cannot hold becomes "?".
QByteArray toGbk(const QString& s);
QString fromGbk(const QByteArray& bytes);

// Width in GBK bytes (a CJK character counts two).
int gbkLength(const QString& s);

}  // namespace text
