#pragma once

#include "stock/SourceBills.h"
#include "stock/windows/FrmFindBill.h"

// The source-bill picker of a return: the bill finder over purchase or sales bills, with the
// lines of the bill under the cursor to tick (Space, 全选). OK hands back the bill, its partner
// and the ticked lines; moving to another bill loses the ticks.
class TFrmFindSourceBill : public TFrmFindBill {
    Q_OBJECT
public:
    TFrmFindSourceBill(const stock::BillKind& sourceKind, QWidget* parent = nullptr);

    // Empty unless OK was given on a bill.
    QString SelectedBillNo;
    QString SelectedPartner;
    QString SelectedPartnerName;

    TKZDBGrid* DBGrid2;
    data::DataSet TmpSelGoods;  // the lines of the bill under the cursor, ticked in IsSelect
    QPushButton* BtAll;         // 全选

    void LoadLines();
    void ToggleTick();
    void SelectAll();
    QList<stock::SourceLine> TickedLines() const;

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const stock::BillKind& m_sourceKind;
    QString m_shownBill;
};

// 单据查询 of the purchase return: purchase bills.
class TFrmFindInBill : public TFrmFindSourceBill {
    Q_OBJECT
public:
    explicit TFrmFindInBill(QWidget* parent = nullptr);
};

// 单据查询 of the sales return: sales bills.
class TFrmFindOutBill : public TFrmFindSourceBill {
    Q_OBJECT
public:
    explicit TFrmFindOutBill(QWidget* parent = nullptr);
};
