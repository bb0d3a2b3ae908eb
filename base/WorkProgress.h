#pragma once

#include <QtGlobal>
#include <functional>

namespace work {

// How far a long piece of work inside a command has come (a save that values a long stock history
// again): the window that gave the command shows it. done of total; total 0 when not known.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Tells the receiver of the scope around the command, if any.
void report(qint64 done, qint64 total);

// Receives the reports for its lifetime; scopes nest, the innermost receiving.
class ProgressScope {
public:
    explicit ProgressScope(Progress receiver);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    friend void report(qint64 done, qint64 total);
    Progress m_receiver;
    ProgressScope* m_outer;
};

}  // namespace work
