#pragma once

#include "forms/FrmBaseCond.h"
#include "reports/ReportCondition.h"

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Rows of a condition dialog's grid, added below the last: a labelled edit (typing in it empties
// its hint) with its picker button "SpeedButton<buttonNo>" when button is given, and the period
// (日期从 DateFrom 到 DateTo).
QLineEdit* AddConditionEdit(QGridLayout* grid, const QString& label, const QString& name,
                            QPushButton** button = nullptr, int buttonNo = 0);
void AddPeriodRow(QGridLayout* grid, QDateEdit** from, QDateEdit** to);

// The condition dialog of the sales (TFrmOutCondDlt) and purchase (TFrmInCondDlt) reports:
// period, partner, goods or goods category, employee, storage and bill number. A picker puts a
// name in its edit and the code in the edit's hint; typing in an edit empties its hint.
class TFrmTradeCond : public TFrmBaseCond {
    Q_OBJECT
public:
    enum Side { Sales, Purchase };
    TFrmTradeCond(Side side, QWidget* parent = nullptr);

    QLineEdit* EditPartner;  // EditClient or EditSupplier
    QPushButton* SpeedButton1;
    QLineEdit* EditGoods;
    QPushButton* SpeedButton2;
    QRadioButton* Radio1;  // 按商品编码
    QRadioButton* Radio2;  // 按商品类别
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditOperationer;
    QPushButton* SpeedButton3;
    QLineEdit* EditStorage;
    QPushButton* SpeedButton4;
    QLineEdit* EditBillNo;

    reports::TradeConditionInput Input() const;
    void BtConfirmClick();

protected:
    void InitForm() override;

private:
    QLineEdit* addEdit(const QString& label, const QString& name, QPushButton** button,
                       int buttonNo);
    void pickPartner();
    void pickGoods();
    void pickEmployee();
    void pickStorage();
    Side m_side;
};

class TFrmOutCondDlt : public TFrmTradeCond {
    Q_OBJECT
public:
    explicit TFrmOutCondDlt(QWidget* parent = nullptr) : TFrmTradeCond(Sales, parent) {}
};

class TFrmInCondDlt : public TFrmTradeCond {
    Q_OBJECT
public:
    explicit TFrmInCondDlt(QWidget* parent = nullptr) : TFrmTradeCond(Purchase, parent) {}
};
