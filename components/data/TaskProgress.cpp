#include "components/data/TaskProgress.h"

#include <QApplication>
#include <QProgressDialog>

TaskProgress::TaskProgress(QWidget* parent, QString label, int delayMs, bool cancellable)
    : m_parent(parent), m_label(std::move(label)), m_delayMs(delayMs), m_cancellable(cancellable) {
    m_clock.start();
}

TaskProgress::~TaskProgress() {
    delete m_dialog;
}

bool TaskProgress::step(qint64 done, qint64 total) {
    if (m_cancelled)
        return false;
    if (!m_dialog) {
        if (m_clock.elapsed() < m_delayMs)
            return true;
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
    if (total > 0) {
        m_dialog->setMaximum(1000);
        m_dialog->setValue(static_cast<int>(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
    } else {
        m_dialog->setMaximum(0);  // busy bar
    }
    QApplication::processEvents();
    m_cancelled = m_cancellable && m_dialog->wasCanceled();
    return !m_cancelled;
}
