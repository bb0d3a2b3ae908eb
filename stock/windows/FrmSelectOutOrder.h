#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"

class QDateEdit;
class QPushButton;
class TKZDBGrid;

// 选择销售订单: a client's sales orders with lines still to deliver, one to take into the bill.
class TFrmSelectOutOrder : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmSelectOutOrder(QString client, QWidget* parent = nullptr);

    QDateEdit* Date1;
    QDateEdit* Date2;
    QPushButton* bt_find;
    TKZDBGrid* DBGrid1;
    data::DataSet Orders;
    QPushButton* bt_ok;
    QPushButton* bt_cancel;
    QString OrderNo;  // the chosen order; empty when none

    void Find();
    void OkClick();
    // The order chosen for the client; empty when none.
    static QString Choose(const QString& client, QWidget* parent);

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_client;
};
