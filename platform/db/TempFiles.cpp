/*
 * Each budget makes its account the thread's current one and puts back the outer one when it ends.
 * The account is shared, so a holder of current() may still call take after the budget is gone;
 * take then accepts everything.
 */
#include "platform/db/TempFiles.h"

namespace db {

struct TempFileBudget::Account {
    qint64 limit = 0;
    qint64 taken = 0;
    bool open = true;  // the budget still lives
    bool exceeded = false;
};

namespace {
thread_local TempFileBudget::Share t_budget;
}  // namespace

TempFileBudget::TempFileBudget(qint64 bytes)
    : m_account(std::make_shared<Account>()), m_outer(t_budget) {
    m_account->limit = bytes;
    t_budget = m_account;
}

TempFileBudget::~TempFileBudget() {
    m_account->open = false;
    t_budget = m_outer;
}

bool TempFileBudget::exceeded() const {
    return m_account->exceeded;
}

qint64 TempFileBudget::limit() const {
    return m_account->limit;
}

TempFileBudget::Share TempFileBudget::current() {
    return t_budget;
}

bool TempFileBudget::take(Account& a, qint64 bytes) {
    if (!a.open)
        return true;
    // Once exceeded, every later take on this account fails, even a small one.
    if (a.exceeded || a.taken + bytes > a.limit) {
        a.exceeded = true;
        return false;
    }
    a.taken += bytes;
    return true;
}

}  // namespace db
