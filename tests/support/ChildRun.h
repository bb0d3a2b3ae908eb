#pragma once

// A second process of the same test program, for tests that kill a step in its middle or run two
// programs on one set: it runs only the named tests, with variables added to its environment.
#include <gtest/gtest.h>
#include <signal.h>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <map>

// Whether the child has ended, waiting for it up to ms: decided on its state, for waitForFinished
// answers false for a child that had already ended (its end noticed by an earlier wait).
inline bool childEnded(QProcess& child, int ms) {
    if (child.state() != QProcess::NotRunning)
        child.waitForFinished(ms);
    return child.state() == QProcess::NotRunning;
}

// Reads the child's output into out until it holds marker (a line the child prints when it gets
// there); false when the child ended or stayed silent for ms before.
inline bool readUntil(QProcess& child, QByteArray& out, const char* marker, int ms = 30000) {
    while (!out.contains(marker) && child.waitForReadyRead(ms))
        out += child.readAllStandardOutput();
    return out.contains(marker);
}

// Starts the child and reads its output until it prints marker; the output so far, or empty
// (with a test failure) when it never did.
inline QByteArray startChild(QProcess& child, const QString& filter,
                             const std::map<QString, QString>& vars, const char* marker) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=") + filter});
    child.start();
    if (!child.waitForStarted(10000)) {
        ADD_FAILURE() << "the child did not start";
        return {};
    }
    QByteArray out;
    if (!readUntil(child, out, marker)) {
        ADD_FAILURE() << out.toStdString() << child.readAllStandardError().toStdString();
        return {};
    }
    return out;
}

// Kills the child (SIGKILL) and returns the rest of its output; a test failure when it had
// stopped by itself.
inline QByteArray killChild(QProcess& child) {
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    if (!childEnded(child, 10000))
        ADD_FAILURE() << "the child did not end";
    const QByteArray out = child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::CrashExit)
        ADD_FAILURE() << "the child stopped by itself:\n"
                      << out.toStdString() << child.readAllStandardError().toStdString();
    return out;
}
