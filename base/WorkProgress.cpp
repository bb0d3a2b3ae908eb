#include "base/WorkProgress.h"

namespace work {

namespace {
thread_local ProgressScope* t_current = nullptr;
thread_local const Progress* t_receiver = nullptr;
}  // namespace

void report(qint64 done, qint64 total) {
    if (t_receiver && *t_receiver)
        (*t_receiver)(done, total);
}

ProgressScope::ProgressScope(Progress receiver)
    : m_receiver(std::move(receiver)), m_outer(t_current) {
    t_current = this;
    t_receiver = &m_receiver;
}

ProgressScope::~ProgressScope() {
    t_current = m_outer;
    t_receiver = m_outer ? &m_outer->m_receiver : nullptr;
}

}  // namespace work
