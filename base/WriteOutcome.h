#pragma once

#include "base/BillContract.h"

#include <QString>
#include <functional>

namespace db {
class Connection;
}

namespace bill {

// The one way the logic writes: writes run in one transaction on conn. A Refusal becomes a
// refusal with its text, writes held (during the whole-file check, or for this session) a refusal
// saying why, any other failure failureText with its cause as the user reads it (the statement
// goes to the log under logName); either way nothing is changed.
Outcome runWrites(const db::Connection& conn, const std::function<void()>& writes,
                  const QString& failureText, const QString& logName);

// A failure's cause as the user reads it: another PC holding the file and a full disk with what
// to do, else its first line.
QString plainCause(const QString& failure);

}  // namespace bill
