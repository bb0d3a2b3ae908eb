#pragma once

// Another program with a set open, as its program leaves the set's side file (<file>-open): its
// record in a slot (its machine, its process, a heartbeat), that slot's lock and the openers'
// hold. The side file's layout: slot records from byte 4096, 64 bytes each; a slot's lock at byte
// 64 + slot; the openers' hold at byte 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QSysInfo>
#include <cstring>

// This machine as a record names it.
inline QByteArray thisMachineId() {
    QByteArray m = QSysInfo::machineUniqueId();
    if (m.isEmpty())
        m = QSysInfo::machineHostName().toUtf8();
    return QCryptographicHash::hash(m, QCryptographicHash::Md5).left(16);
}

// The program of machine (16 bytes) and pid opens the set whose side file is side; closing the
// descriptor returned is its leaving (-1 when the side file could not be opened).
inline int anotherOpenerHolds(const QString& side, const QByteArray& machine, quint32 pid) {
    const int fd = ::open(QFile::encodeName(side).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return fd;
    const int slot = 200;
    char record[64] = {'J', 'X', 'C', 'O'};
    const quint64 beat = 7;
    std::memcpy(record + 4, &pid, 4);
    std::memcpy(record + 8, &beat, 8);
    std::memcpy(record + 16, machine.leftJustified(16, '\0').constData(), 16);
    EXPECT_EQ(::pwrite(fd, record, sizeof record, 4096 + slot * 64), ssize_t(sizeof record));
    const auto lock = [fd](short type, off_t at) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = at;
        fl.l_len = 1;
        return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    };
    EXPECT_TRUE(lock(F_RDLCK, 0));
    EXPECT_TRUE(lock(F_WRLCK, 64 + slot));
    return fd;
}
