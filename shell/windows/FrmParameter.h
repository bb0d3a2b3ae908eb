#pragma once

#include "forms/FrmBaseD.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

// 系统设置: the account set's parameters, applied to the login context when saved, and the
// search codes of goods, suppliers and clients that have none.
class TFrmParameter : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmParameter(QWidget* parent = nullptr);

    QTabWidget* Pages;
    QLineEdit *EditCorpName, *EditLawMan, *EditBank, *EditBankNo, *EditTaxNo, *EditTel,
        *EditPostCode, *EditAddr, *EditTaxRate, *EditReportTitle, *EditBillLen;
    QComboBox *EditQuantDeci, *EditPriceDeci, *EditSumDeci;
    QCheckBox *ChkExcess, *ChkBackup, *ChkTaxPrice, *ChkAlert, *ChkOnePc;
    QCheckBox *ChkGoods, *ChkSupplier, *ChkClient;
    QPushButton* BtMakeCodes;
    QProgressBar* ProgressBar1;
    QPushButton* BtSave;
    QPushButton* BtExit;

    void BtSaveClick();
    void BtMakeCodesClick();
};
