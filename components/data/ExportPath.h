#pragma once

#include <QString>

namespace data {

// A new file name in the temporary folder for an export opened at once: the name, the time and
// the process, so two programs (or two exports in one millisecond) never share a file.
QString exportFilePath(const QString& name, const QString& suffix);

}  // namespace data
