#pragma once

#include <QtGlobal>
#include <memory>

namespace db {

// While it lives, the temporary files SQLite opens on this thread (a sort spilling out of memory,
// a temporary b-tree) may take in at most the given bytes between them: a write past that fails
// as a full disk would, and exceeded() says so. A statement's run of time alone does not bound
// what it writes: an endless sort writes gigabytes within seconds. Budgets nest; the innermost
// one counts. The program's file system layer (JournalWrites) does the counting.
class TempFileBudget {
public:
    explicit TempFileBudget(qint64 bytes);
    ~TempFileBudget();
    TempFileBudget(const TempFileBudget&) = delete;
    TempFileBudget& operator=(const TempFileBudget&) = delete;
    bool exceeded() const;
    qint64 limit() const;

    struct Account;
    using Share = std::shared_ptr<Account>;
    // The budget a temporary file opened now on this thread is counted under; null: none.
    static Share current();
    // Takes the bytes a write or the space it reserves adds; false (and the budget exceeded) once
    // it would pass the limit. A budget that has ended takes anything.
    static bool take(Account& account, qint64 bytes);

private:
    Share m_account;
    Share m_outer;
};

}  // namespace db
