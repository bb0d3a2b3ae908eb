#pragma once

// Whether an open of a named pipe blocks while a test runs: a watcher opens its writing end
// without waiting, which succeeds only while a reader waits in its open, and so lets that reader
// go (reading nothing) instead of leaving the test stopped for good. Ends with the object.
#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <thread>

class PipeWatch {
public:
    explicit PipeWatch(const QString& pipe) : m_pipe(QFile::encodeName(pipe)) {
        m_thread = std::thread([this] {
            while (!m_done) {
                const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_blocked = true;
                    ::close(fd);
                }
                std::this_thread::yield();
            }
        });
    }
    ~PipeWatch() {
        m_done = true;
        m_thread.join();
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;
    bool blocked() const { return m_blocked; }

private:
    QByteArray m_pipe;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_blocked{false};
    std::thread m_thread;
};
