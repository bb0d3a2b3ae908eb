/*
 * Two frameless wait boxes of the same fixed width, on the sky-blue background. TFrmShowMess shows
 * an endless busy bar. TFrmShowProcMess shows a 0..100 bar that the caller moves through
 * setPosition. ShowNow shows a box and paints it at once by running pending non-input events, so
 * the box appears before the caller's long step blocks the event loop.
 */
#include "forms/FrmShowMess.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
void frameless(QWidget* w, int height, const QColor& c) {
    w->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    w->setFixedSize(325, height);
    SetBackground(w, c);
}

QFont boldFont(int px) {
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(px);
    f.setBold(true);
    return f;
}
}  // namespace

void ShowNow(QWidget* box) {
    box->show();
    box->repaint();
    // Clicks and keys are not handled here; they stay queued until the loop runs again.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TFrmShowMess::TFrmShowMess(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmShowMess"));
    frameless(this, 70, colors::skyBlue());
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("正在处理数据，请梢候... ..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(boldFont(15));
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    // A range of 0..0 turns QProgressBar into an indeterminate busy indicator.
    Animate1->setRange(0, 0);  // busy
    Animate1->setTextVisible(false);
    Animate1->setFixedHeight(10);
    layout->addWidget(Label1);
    layout->addWidget(Animate1);
}

void TFrmShowMess::InitForm() {
    TFrmBaseD::InitForm();
    // The window has no frame, so the title is never displayed.
    setWindowTitle(QString());
}

TFrmShowProcMess::TFrmShowProcMess(QWidget* parent) : TFrmBaseD(parent) {
    setObjectName(QStringLiteral("FrmShowProcMess"));
    frameless(this, 54, colors::skyBlue());
    auto* layout = new QVBoxLayout(this);
    Lb = new QLabel(QStringLiteral("正在备份数据，请梢候... ..."), this);
    Lb->setObjectName(QStringLiteral("Lb"));
    Lb->setFont(boldFont(13));
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    // QProgressBar ignores values outside this range, so setPosition(150) leaves the bar where it
    // was.
    PB->setRange(0, 100);
    PB->setValue(0);
    PB->setFixedHeight(14);
    layout->addWidget(Lb);
    layout->addWidget(PB);
}

void TFrmShowProcMess::setPosition(int percent) {
    PB->setValue(percent);
    // A hidden box only stores the value. A visible one is repainted immediately, because the
    // caller's step blocks the normal repaint.
    if (isVisible())
        ShowNow(this);
}
