#pragma once

#include "platform/db/DbError.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace db {

// A write refused because the file's whole-file check has not passed.
class WritesHeld : public DbError {
public:
    using DbError::DbError;
};

// The whole-file check of a database the program works on (every page read), run in the
// background so that opening costs the same at any size and after an unclean end. Until a file's
// check has passed nothing is written into it: its connections are query-only, and a write
// transaction waits for the check or is refused with the reason. A file found damaged stays
// read-only until it is opened (and checked) again, after a restore.
// The check yields to the program's own work: it reads at idle priority and pauses while one of
// the program's statements runs (not while one waits for another PC's lock, which the check's
// own read may be holding). A write that has to wait for it has it read the file again at
// normal priority.
// How many statements of the program's connections are running now, not counting those waiting
// for another connection's lock: the check yields to them.
int statementsRunning();

namespace filecheck {

// Holds writes into the file and starts its check; a check of the same file still running is
// superseded.
void start(const QString& file);
// Waits until every check started has ended; the first problem found as "file\nproblem", empty
// when the files are whole.
QString waitAll();
// Stops the file's check and lifts its hold: the program closed the file (a new opening checks
// it again).
void forget(const QString& file);
// Stops the checks still running (the program ends); their files stay held.
void stopAll();

// Holds writes into the file until it is closed (forget), for a reason found at its opening or
// while it is open (a folder that cannot be written, a share that does not pass locks on); with
// tell, the program is told as when a check ends, once per reason.
void refuseWrites(const QString& file, const QString& why, bool tell = true);
// The reason given to refuseWrites for the file, empty when there is none.
QString standingRefusal(const QString& file);

// Why nothing may be written into the file now, empty when writes may go ahead.
QString writeRefusal(const QString& file);
// The same after waiting while the file's check runs: on the program's main thread through the
// waiter installed, else by blocking until it ends. Given a limit, waits no longer than limitMs:
// a check still running then is the reason (a save answers within its deadline).
QString readyToWrite(const QString& file, int limitMs = -1);
// Moves whenever a file's state changes: connections follow it before their next statement.
quint64 generation();
// The file is held now (checked, or found damaged).
bool held(const QString& file);
// Runs `write` on the main thread once the file's check has passed, at once when nothing holds
// the file; dropped when the check finds damage or the file is closed before.
void afterPassing(const QString& file, std::function<void()> write);
// The progress of the checks running (the least, 0..99), -1 when none runs.
int percent();

// Shows the wait while a write waits for the check (its progress 0..100); called on the main
// thread again and again until the check ends, with the events to be processed by it.
using Waiter = std::function<void(int percent)>;
void setWaiter(Waiter waiter);
// Told on the main thread when a check ends: the file and the message of what it found (empty:
// whole).
using Finished = std::function<void(const QString& file, const QString& problem)>;
void setFinished(Finished finished);
// For tests: called on the check's thread at each read of the file, with its progress and
// whether the check is pausing for the program's work.
using StepHook = std::function<void(int percent, bool pausing)>;
void setStepHook(StepHook hook);

// For tests: called on the check's thread between reading the file's size and its header.
void setHeaderHook(std::function<void()> hook);

// The message of a problem the check found (damaged, or not readable).
QString damagedText(const QString& file, const QString& problem);

}  // namespace filecheck

}  // namespace db
