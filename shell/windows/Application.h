#pragma once

#include <QApplication>
#include <functional>

// Runs one step of the program; an exception it lets through is logged and shown as the
// system's message instead of ending the program. True when the step ran to its end.
bool RunGuarded(const std::function<void()>& step);

// The program's application object: no exception of an event handler leaves the event loop.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
