#pragma once

#include "forms/FrmBaseD.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// 清理数据: all data, the business data, or the business data up to a closed month (its closing
// figures become the opening figures). A backup is made first; the user is asked twice.
class TFrmClearData : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmClearData(QWidget* parent = nullptr);

    QRadioButton* Radio1;
    QRadioButton* Radio2;
    QRadioButton* Radio3;
    QLineEdit* EditYear;
    QLineEdit* EditMonth;
    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void BitBtn1Click();

protected:
    void InitForm() override;
};
