#pragma once

#include "forms/FrmBaseD.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// 升级数据: the tables of an older business database of this system copied into the current
// one. The source is only read and checked first; a backup is made before the copy.
class TFrmUpData : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmUpData(QWidget* parent = nullptr);

    QLineEdit* EdtPath;
    QToolButton* BtPath;
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;  // 数据升级
    QPushButton* BitBtn2;  // 退出

    void ChoosePath();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
