#pragma once

// The kernel's count of this thread's read or write calls ("syscr", "syscw"), whatever file
// they reached; -1 where the system does not keep it.
#include <QFile>

inline long long threadIoCalls(const char* key) {
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toLongLong();
    return -1;
}
