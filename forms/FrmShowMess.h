#pragma once

#include "forms/FrmBaseD.h"

class QLabel;
class QProgressBar;

// Wait box shown while a long step runs: "正在处理数据，请梢候... ..." with a busy bar.
class TFrmShowMess : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmShowMess(QWidget* parent = nullptr);
    QLabel* Label1;
    QProgressBar* Animate1;

protected:
    void InitForm() override;
};

// Wait box with a progress bar the caller moves (0..100).
class TFrmShowProcMess : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmShowProcMess(QWidget* parent = nullptr);
    QLabel* Lb;
    QProgressBar* PB;
    void setPosition(int percent);
};

// Shows a wait box at once (not modal) and paints it before the caller's long step.
void ShowNow(QWidget* box);
