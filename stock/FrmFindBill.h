#pragma once

#include "forms/FrmBaseD.h"
#include "platform/data/DataSet.h"
#include "stock/BillKinds.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class TKZDBGrid;

// 单据查询: the bills of one kind in a date range, narrowed by number, goods and partner; the
// bill window shows the chosen one.
class TFrmFindBill : public TFrmBaseD {
    Q_OBJECT
public:
    explicit TFrmFindBill(const stock::BillKind& kind, QWidget* parent = nullptr);

    // The chosen bill's number; empty when nothing was chosen.
    QString FoundNo;
    // Supplier or Client for the partner kinds, empty otherwise.
    QString PartnerColumn;

    QDateEdit* Date1;
    QDateEdit* Date2;
    QLineEdit* EditBillNo;
    QLineEdit* EditGoods;
    QPushButton* BtGoods;
    QLineEdit* EditPartner;
    QPushButton* BtPartner;
    QPushButton* BtQuery;  // 查询
    TKZDBGrid* DBGrid1;
    data::DataSet Bills;
    QPushButton* BtOk;
    QPushButton* BtCancel;

    void Query();
    void Choose();
    void PickGoods();
    void PickPartner();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const stock::BillKind& m_kind;
    QString m_goodsCode;    // the goods chosen in the picker
    QString m_partnerCode;  // the partner chosen in the picker
};
