/*
 * A thread_local chain of scopes sends each report to the calling thread's innermost receiver;
 * with none, the report is dropped.
 */
#include "base/WorkProgress.h"

namespace work {

namespace {
thread_local ProgressScope* t_current = nullptr;
}  // namespace

void report(qint64 done, qint64 total) {
    if (t_current && t_current->m_receiver)
        t_current->m_receiver(done, total);
}

ProgressScope::ProgressScope(Progress receiver)
    : m_receiver(std::move(receiver)), m_outer(t_current) {
    t_current = this;
}

ProgressScope::~ProgressScope() {
    // Scopes must end innermost first.
    t_current = m_outer;
}

}  // namespace work
