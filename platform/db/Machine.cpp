/*
 * Tells this PC apart for programs sharing a set's files: a hashed 16-byte id computed once, its
 * host name, and the boot id with milliseconds since boot.
 */
#include "platform/db/Machine.h"

#include <time.h>
#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

namespace db {

QByteArray machineId() {
    static const QByteArray id = [] {
        QByteArray m = QSysInfo::machineUniqueId();
        if (m.isEmpty())
            m = QSysInfo::machineHostName().toUtf8();
        // An MD5 digest is 16 bytes, the length that records compare.
        return QCryptographicHash::hash(m, QCryptographicHash::Md5).left(16);
    }();
    return id;
}

QString machineName() {
    return QSysInfo::machineHostName();
}

MachineClock machineClock() {
    static const QString boot = [] {
        QFile f(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().trimmed()) : QString();
    }();
    timespec t{};
    // When the clock cannot be read, both fields are empty (no boot, 0 ms).
    if (::clock_gettime(CLOCK_BOOTTIME, &t) != 0)
        return {};
    // For example, 5 s and 250000000 ns give 5250 ms.
    return {boot, qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000};
}

}  // namespace db
