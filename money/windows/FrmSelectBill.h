#pragma once

#include "forms/FrmBaseD.h"

class QPushButton;
class TKZDBGrid;
namespace data {
class DataSet;
}

// The chooser of a partner's open bills: the list the bill logic filled, with 选定 ticked by
// the user (Space ticks the current bill); 确定 takes the ticked ones.
class TFrmSelectBill : public TFrmBaseD {
    Q_OBJECT
public:
    TFrmSelectBill(data::DataSet& openBills, const QString& caption, const QString& billCaption,
                   const QString& bePayCaption, const QString& notPayCaption,
                   QWidget* parent = nullptr);
    ~TFrmSelectBill() override;

    TKZDBGrid* DBGrid1;
    QPushButton* BtOk;
    QPushButton* BtCancel;

    // Ticks or unticks the current bill.
    void ToggleCurrent();
    void OkClick();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    data::DataSet& m_bills;
};

// 选择销售单据: the client's open sales bills and opening debt.
class TFrmSelectClientBill : public TFrmSelectBill {
    Q_OBJECT
public:
    explicit TFrmSelectClientBill(data::DataSet& openBills, QWidget* parent = nullptr);
};

// 选择进货单据: the supplier's open purchase bills and opening debt.
class TFrmSelectSupplierBill : public TFrmSelectBill {
    Q_OBJECT
public:
    explicit TFrmSelectSupplierBill(data::DataSet& openBills, QWidget* parent = nullptr);
};
