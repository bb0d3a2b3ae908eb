#pragma once

#include "forms/FrmBaseD.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Base of the dialogs that check a user's password: 用户编码 (the codes to pick from), 用户名称
// (read-only, following the code), 用户密码 (masked), then 确定 and 取消.
class TFrmUserCheck : public TFrmBaseD {
    Q_OBJECT
public:
    QComboBox* CmbId;
    QLineEdit* EditName;
    QLineEdit* EditPassword;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // 确定.
    virtual void confirm() = 0;

protected:
    explicit TFrmUserCheck(QWidget* parent);
    // The name shown for a picked code.
    virtual QString UserName(const QString& code) const = 0;
    // The three fields' rows, then the button row.
    void PlaceFields(QVBoxLayout* layout);
    // The codes to pick from, none picked and no name shown.
    void ResetFields(const QStringList& codes);
};
