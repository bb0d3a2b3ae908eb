#pragma once

#include "base/BillViewers.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

// The bills of these prefixes that a window opens are noted in opened (their numbers, in order)
// instead of shown; the fixture clears the viewers when it ends.
inline void recordOpenedBills(QStringList& opened, std::initializer_list<const char*> prefixes) {
    bill::clearViewers();
    for (const char* prefix : prefixes)
        bill::registerViewer(QString::fromLatin1(prefix), [&opened](const QString& number) {
            opened << number;
            return true;
        });
}
