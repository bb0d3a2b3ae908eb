/*
 * InputRefused is an application-wide event filter that swallows input and close requests for as
 * long as it exists. The work calls TaskProgress::step with its progress: step creates the modal
 * box once the delay has passed, then, at most every kPaintMs, sets the bar and runs the event
 * loop. When the work cannot be cancelled, that run is wrapped in an InputRefused. Time comes from
 * now(), which setClock can replace.
 */
#include "components/data/TaskProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>
#include <optional>

InputRefused::InputRefused() {
    qApp->installEventFilter(this);
}

InputRefused::~InputRefused() {
    qApp->removeEventFilter(this);
}

bool InputRefused::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
        case QEvent::Close:
            // The close is both ignored and consumed, so the window never receives it and stays
            // open.
            e->ignore();
            return true;
        case QEvent::ShortcutOverride:
            // Taken here, so that no shortcut (Ctrl+F4, a button's Alt key) fires.
            e->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

namespace {
TaskProgress::Clock& heldClock() {
    static TaskProgress::Clock clock;
    return clock;
}

// A set Clock wins; otherwise a steady timer started on the first call counts, so readings start
// near 0.
qint64 now() {
    if (const TaskProgress::Clock& clock = heldClock())
        return clock();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}
}  // namespace

void TaskProgress::setClock(Clock clock) {
    heldClock() = std::move(clock);
}

TaskProgress::TaskProgress(QWidget* parent, QString label, int delayMs, bool cancellable)
    : m_parent(parent),
      m_label(std::move(label)),
      m_started(now()),
      m_painted(m_started),
      m_delayMs(delayMs),
      m_cancellable(cancellable) {}

TaskProgress::~TaskProgress() {
    delete m_dialog;
}

bool TaskProgress::step(qint64 done, qint64 total) {
    if (m_cancelled)
        return false;
    const qint64 at = now();
    // Example with delayMs 1000: calls before 1000 ms create nothing, and the first call at or
    // after it creates the box, only once since m_dialog is then set.
    const bool shows = !m_dialog && at - m_started >= m_delayMs;
    if (shows) {
        m_dialog = new QProgressDialog(m_label, QStringLiteral("取消"), 0, 1000, m_parent);
        m_dialog->setWindowTitle(QStringLiteral("请稍候"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        if (!m_cancellable) {
            m_dialog->setCancelButton(nullptr);
            m_dialog->setWindowFlag(Qt::WindowCloseButtonHint, false);
        }
        m_dialog->show();
    }
    // A cancellable work passes quickly until its box shows; one that cannot be stopped keeps its
    // windows painted from the start, as they would be between two clicks.
    if (!m_dialog && m_cancellable)
        return true;
    // Later calls within 50 ms of the last paint return at once; the call that shows the box
    // always paints.
    if (!shows && at - m_painted < kPaintMs)
        return true;
    m_painted = at;
    // A modal box handles events as its value is set.
    std::optional<InputRefused> refused;
    // The filter exists only for this step's event run.
    if (!m_cancellable)
        refused.emplace();
    if (m_dialog) {
        if (total > 0) {
            m_dialog->setMaximum(1000);
            // Example: done 3 of total 8 gives 3 × 1000 / 8 = 375; results outside 0 to 1000 are
            // clamped.
            m_dialog->setValue(static_cast<int>(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
        } else {
            m_dialog->setMaximum(0);  // busy bar
        }
    }
    QApplication::processEvents();
    // Once set, m_cancelled makes every later step return false at its first line.
    m_cancelled = m_cancellable && m_dialog && m_dialog->wasCanceled();
    return !m_cancelled;
}
