#pragma once

#include "forms/FrmBaseCond.h"
#include "reports/BillQueries.h"
#include "reports/ReportRows.h"
#include "reports/windows/MDIBaseQuery.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The condition dialog of a bill kind: the period and, as the kind has them, the partner, the
// employee and the bill number.
class TFrmBillQueryCond : public TFrmBaseCond {
    Q_OBJECT
public:
    TFrmBillQueryCond(reports::BillCondKind kind, QWidget* parent = nullptr);

    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QLineEdit* EditPartner = nullptr;  // EditClient or EditSupplier
    QLineEdit* EditOperationer = nullptr;
    QLineEdit* EditBillNo = nullptr;  // EditFundBillNo for receipts and payments

    void BtConfirmClick();

protected:
    void InitForm() override;

private:
    QLineEdit* addEdit(const QString& label, const QString& name, QPushButton** picker = nullptr);
    reports::BillCondKind m_kind;
    int m_pickers = 0;
};

// The bill queries: bills of the chosen kind in the upper grid (one row per bill with the
// totals of its lines), the lines of the current bill in the lower grid. Modal: 业务单据
// (frmQryBill) over the stock bills, 财务单据 (FrmQryFundBill) over the money bills.
class TFrmBillQuery : public TMDIBaseQuery {
    Q_OBJECT
public:
    TFrmBillQuery(const reports::ReportRow& row, const QList<reports::BillQueryKind>& kinds,
                  QWidget* parent = nullptr);

    QComboBox* CmbType;
    QPushButton* BtQuery;  // 查询条件
    TKZFooterGrid* DBGridEh2;
    data::DataSet& Lines() { return m_lines; }
    const QString& MasterTable() const { return kind().masterTable; }
    const QString& DetailTable() const { return kind().detailTable; }

    void CmbTypeClick();
    void SaveLayouts();     // 界面保存
    void UpperGridSetup();  // 上表格控制
    void LowerGridSetup();  // 下表格控制

protected:
    void InitReport() override;
    void FindClick() override;

private:
    const reports::BillQueryKind& kind() const;
    void loadLines();
    static void formatNumbers(data::DataSet& rows);
    QList<reports::BillQueryKind> m_kinds;
    data::DataSet m_lines;
};
