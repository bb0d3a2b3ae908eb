#pragma once

#include "forms/FrmBaseD.h"
#include "masterdata/windows/FrmShowStock.h"
#include "platform/data/DataSet.h"
#include "stock/BillKinds.h"

#include <memory>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TFrmFindCode;
class TKZDBGrid;

// What every bill finder shares: a date range (this month by default), a part of the number, a
// partner or employee typed or chosen in its picker, the list (Enter or a double click takes the
// row under the cursor) and 确定/取消. A kind names its list's columns, its picker and its query.
class TFrmFindBillBase : public TFrmBaseD {
    Q_OBJECT
public:
    // The chosen bill's number; empty when nothing was chosen.
    QString FoundNo;

    QDateEdit* Date1;
    QDateEdit* Date2;
    QLabel* LbDate2;
    QLabel* LbBillNo;
    QLineEdit* EditBillNo;
    QLabel* LbPartner;
    QLineEdit* EditPartner;
    QPushButton* BtPartner;
    QPushButton* BtQuery;  // 查询
    TKZDBGrid* DBGrid1;
    data::DataSet Bills;
    QPushButton* BtOk;
    QPushButton* BtCancel;

    void Query();
    void Choose();
    void PickPartner();
    // Lists only the bills of this partner (the one a bill being entered has chosen).
    void PresetPartner(const QString& code, const QString& name);

protected:
    // numberColumn: the list's number column, handed back as FoundNo.
    TFrmFindBillBase(const QString& numberColumn, QWidget* parent);

    // The list's fields and fixed columns; partnerCaption titles the partner's column, the
    // field label and the column named Name.
    void SetList(const QList<data::Field>& fields, std::initializer_list<GridColumn> columns,
                 const QString& partnerCaption);
    // The row of the number (column 0 and 1) leaves columns 2 and 3 to the kind's own field.
    QGridLayout* Fields;

    // Fills Bills from the fields; a db::DbError is shown and leaves the list empty.
    virtual void LoadBills() = 0;
    // The partner's or employee's picker; none for a kind without one.
    virtual std::unique_ptr<TFrmFindCode> PartnerPicker() = 0;
    // The code the picker chose; typing forgets it.
    const QString& PartnerCode() const { return m_partnerCode; }

    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_numberColumn;
    QString m_partnerCode;
};

// 单据查询: the bills of one kind in a date range, narrowed by number, goods and partner; the
// bill window shows the chosen one.
class TFrmFindBill : public TFrmFindBillBase {
    Q_OBJECT
public:
    explicit TFrmFindBill(const stock::BillKind& kind, QWidget* parent = nullptr);

    // Supplier or Client for the partner kinds, empty otherwise.
    QString PartnerColumn;

    QLineEdit* EditGoods;
    QPushButton* BtGoods;

    void PickGoods();

protected:
    void LoadBills() override;
    std::unique_ptr<TFrmFindCode> PartnerPicker() override;

private:
    const stock::BillKind& m_kind;
    QString m_goodsCode;  // the goods chosen in the picker
};
