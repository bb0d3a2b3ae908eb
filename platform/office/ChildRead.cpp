/*
 * Runs work in a forked child and collects its bytes through a pipe. The parent polls the read end
 * against a deadline, a byte cap and keepGoing, and kills the child when any of them stops it. It
 * then reaps the child and keeps the bytes only on a normal exit with status 0.
 */
#include "platform/office/ChildRead.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>

namespace office {

bool readInChild(const std::function<QByteArray()>& work, QByteArray* out, int maxMillis,
                 qsizetype maxBytes, const std::function<bool()>& keepGoing) {
    out->clear();
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, 2);
        const QByteArray bytes = work();
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fds[1], bytes.constData() + done, bytes.size() - done);
            // A failed write exits with status 1, so the parent drops the partial output.
            if (n <= 0)
                _exit(1);
            done += n;
        }
        _exit(0);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    char buffer[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int left = maxMillis - static_cast<int>(clock.elapsed());
        if (left <= 0 || (keepGoing && !keepGoing())) {
            stopped = true;
            break;
        }
        // With keepGoing, each wait lasts at most 100 ms so the callback is asked regularly.
        const int ready = poll(&p, 1, keepGoing ? std::min(left, 100) : left);
        if (ready < 0 && errno != EINTR) {
            stopped = true;
            break;
        }
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means end of file: the parent closed its own write end, so this comes once
        // the child exits.
        if (n <= 0)
            break;
        out->append(buffer, n);
        if (out->size() > maxBytes) {
            stopped = true;
            break;
        }
    }
    ::close(fds[0]);
    if (stopped)
        kill(child, SIGKILL);
    int status = 0;
    // Retried on EINTR so the child is always reaped.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out->clear();
        return false;
    }
    return true;
}

}  // namespace office
