#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace db {

class Connection;
class OpenHold;

// The journal of a file is one for every opener, whatever path it opens the file by (the PC
// holding a shared folder opens it locally, the others through the share: two journals at once
// damage the file). The rollback journal, or the write-ahead log for a file the rule names as
// used by one computer alone: WAL keeps its index in shared memory, which a network folder cannot
// share between computers.
enum class Journal { Rollback, Wal };
// The journal of a file of a set, none for another file (it keeps the rollback journal, and its
// openers hold no OpenHold).
using JournalRule = std::function<std::optional<Journal>(const QString& file)>;

// Installed once by the program, before any file is opened; without it no file is a set's. The
// rule may open other files (it is not asked again for them).
void setJournalRule(JournalRule rule);
std::optional<Journal> journalFor(const QString& file);

// Why an opening that would use the other journal is refused.
inline const QString kWalOnNetworkText = QStringLiteral(
    "此账套设为只在一台电脑上使用,不能通过网络路径打开(其预写日志不能在电脑间共享)。"
    "请在存放账套的电脑上使用,或在那台电脑上取消这一设置");
inline const QString kOtherJournalText = QStringLiteral(
    "数据库正被其他电脑或程序以另一种日志方式使用,请在其他电脑和程序中关闭本账套后再试");

// Puts the file of a connection just opened (nothing read yet) in its journal: a file found in
// WAL that should not be is read without shared memory and put back only when no one else holds
// it. The journal is changed only while no one else has the file open (hold made the only one;
// an idle opener holds no lock of SQLite's). The reason when the file cannot be used in its
// journal; empty when it is. Throws DbError.
QString takeJournal(const Connection& c, Journal journal, OpenHold* hold);

}  // namespace db
