#pragma once

#include "forms/FrmBaseD.h"
#include "money/FundFinder.h"
#include "platform/data/DataSet.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TKZDBGrid;

// 单据查询 of the money bills: the bills of one money-bill table in a date range, narrowed by
// number and by partner or employee; bills made by return bills are never listed.
class TFrmFindFundBill : public TFrmBaseD {
    Q_OBJECT
public:
    TFrmFindFundBill(const QString& masterTable, QWidget* parent = nullptr);

    // The chosen bill's number; empty when nothing was chosen.
    QString FoundNo;

    QLineEdit* ed_billno;
    QDateEdit* Date1;
    QDateEdit* Date2;
    QLabel* LbObj;
    QLineEdit* EditObj;
    QPushButton* SBtObj;
    QPushButton* bt_find;
    QPushButton* Bt_ok;
    QPushButton* bt_cancel;
    TKZDBGrid* DBGrid1;
    data::DataSet Bills;

    void Query();
    void Choose();
    void PickObject();

protected:
    void InitForm() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString m_table;
    money::FundFinderTable m_kind;
    QString m_objectCode;  // chosen in the picker; typing forgets it
};
