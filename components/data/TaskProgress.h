#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// While it lives, the events handled refuse what the user does: keys, clicks, the wheel and
// requests to close a window. A work that handles events to paint its windows holds one, so that
// nothing the user presses acts (closing its own window) while it runs.
class InputRefused : public QObject {
public:
    InputRefused();
    ~InputRefused() override;
    InputRefused(const InputRefused&) = delete;
    InputRefused& operator=(const InputRefused&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// A progress bar with a cancel button for work that may take long: nothing shows before the
// work took delayMs (a second), so quick work passes without a flash. The windows are painted
// each time the work reports, at most every kPaintMs.
class TaskProgress {
public:
    // Without cancellable the box has no 取消 and cannot be closed: the work must run to its end,
    // and while it reports the program's windows paint but refuse keys, clicks and closing.
    TaskProgress(QWidget* parent, QString label, int delayMs = 1000, bool cancellable = true);
    ~TaskProgress();
    TaskProgress(const TaskProgress&) = delete;
    TaskProgress& operator=(const TaskProgress&) = delete;

    // done of total (total <= 0: not known); false once the user cancelled.
    bool step(qint64 done, qint64 total);
    // The box, once shown.
    QProgressDialog* box() const { return m_dialog; }

    static constexpr int kPaintMs = 50;
    // The milliseconds the delay and the painting count by (a steady clock when none is set;
    // tests hold it).
    using Clock = std::function<qint64()>;
    static void setClock(Clock clock);

private:
    QWidget* m_parent;
    QString m_label;
    qint64 m_started;
    qint64 m_painted = 0;
    int m_delayMs;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancellable;
    bool m_cancelled = false;
};
