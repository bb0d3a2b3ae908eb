#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// A progress bar with a cancel button for work that may take long: nothing shows before the
// work took delayMs (a second), so quick work passes without a flash.
class TaskProgress {
public:
    // Without cancellable the box has no 取消: the work must run to its end.
    TaskProgress(QWidget* parent, QString label, int delayMs = 1000, bool cancellable = true);
    ~TaskProgress();
    TaskProgress(const TaskProgress&) = delete;
    TaskProgress& operator=(const TaskProgress&) = delete;

    // done of total (total <= 0: not known); false once the user cancelled.
    bool step(qint64 done, qint64 total);

private:
    QWidget* m_parent;
    QString m_label;
    QElapsedTimer m_clock;
    int m_delayMs;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancellable;
    bool m_cancelled = false;
};
