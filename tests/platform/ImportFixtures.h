#pragma once
// The files of tests/fixtures/import and small file helpers of the reader tests.

#include <gtest/gtest.h>
#include <QFile>
#include <QString>

namespace importfixtures {
inline QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}
inline QString Fixture(const char* name) {
    return QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/import/") + QLatin1String(name);
}
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
inline void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
}  // namespace importfixtures
