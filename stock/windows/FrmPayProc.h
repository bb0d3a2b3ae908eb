#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"

class QLineEdit;
class QPushButton;
class TKZDBGrid;

// How much of one bill has been paid or received, and by which money bills. The purchase bill
// shows its payments (付款过程), the sales bill its receipts (收款过程).
class TFrmBillProc : public TFrmBaseD {
    Q_OBJECT
public:
    struct Side {
        QString caption;       // 付款过程 / 收款过程
        QString noLabel;       // 进货单号 / 销售单号
        QString partnerLabel;  // 供应商名称 / 客户名称
        QString totalLabel;    // 本单应付 / 本单应收
        QString doneLabel;     // 本单已付 / 本单已收
        QString openLabel;     // 本单未付 / 本单未收
        QString dateCaption;   // 付款日期 / 收款日期
        QString noCaption;
        QString accountCaption;
        QString sumCaption;
        QString master, detail, partnerColumn, partnerTable, fundMaster, fundDetail;
        bool lessDiscount;  // the purchase owes its lines less the discount amount
    };

    TFrmBillProc(Side side, QString billNo, QWidget* parent = nullptr);

    QLineEdit* EditNo;
    QLineEdit* EditPartner;
    QLineEdit* EditTotal;
    QLineEdit* EditBePay;
    QLineEdit* EditNotPay;
    TKZDBGrid* DBGrid1;
    data::DataSet Rows;
    QPushButton* BtExit;

protected:
    void InitForm() override;

private:
    Side m_side;
    QString m_billNo;
};

// 付款过程 of a purchase bill.
class TFrmPayProc : public TFrmBillProc {
    Q_OBJECT
public:
    explicit TFrmPayProc(QString billNo, QWidget* parent = nullptr);
    // Refused without a saved bill on screen.
    static void ShowFor(const QString& billNo, QWidget* parent);
};

// 收款过程 of a sales bill.
class TFrmGetProc : public TFrmBillProc {
    Q_OBJECT
public:
    explicit TFrmGetProc(QString billNo, QWidget* parent = nullptr);
    static void ShowFor(const QString& billNo, QWidget* parent);
};
