#pragma once

#include <QByteArray>
#include <functional>

namespace office {

// Runs work in a forked child process (its stderr silenced) and returns the bytes it produced.
// For libraries that are not safe on every damaged file: a fault or a hang ends only the child.
// False when the child faults, fails to finish within maxMillis or sends more than maxBytes, or
// when keepGoing (asked every tenth of a second while the child works) says to stop.
bool readInChild(const std::function<QByteArray()>& work, QByteArray* out, int maxMillis,
                 qsizetype maxBytes, const std::function<bool()>& keepGoing = {});

}  // namespace office
