#pragma once

#include <QByteArray>
#include <QString>

// The PC this program runs on, as programs sharing a set's files tell PCs apart.
namespace db {

// 16 bytes that tell this PC from others: a hash of its machine id (its host name where it has
// none), never the id itself.
QByteArray machineId();
// Its host name, as people know the PC.
QString machineName();

// A clock of the PC that nobody at it can set: this start of the machine, and the milliseconds
// since it (counting time asleep). An empty boot where the system does not say.
struct MachineClock {
    QString boot;
    qint64 ms = 0;
};
MachineClock machineClock();

}  // namespace db
