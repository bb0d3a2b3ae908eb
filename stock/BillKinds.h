#pragma once

#include <QList>
#include <QString>

namespace stock {

// One kind of stock bill: its tables, number prefix, ledger text and window.
struct BillKind {
    QString caption{};      // header caption, e.g. 进货入仓单
    QString windowClass{};  // TFrmBillIn
    QString moduleCode{};   // FrmBillIn: the module registry and rights key
    QString masterTable{};  // GoodsIn
    QString detailTable{};  // DetailGsIn
    QString prefix{};       // JH: what the bill-type table holds for the master table
    QString ledgerText{};   // 进货入仓 (the transfer writes two texts)
    QString printView{};    // Queryindlt
    QString helpPage{};     // jhd.htm
};

const QList<BillKind>& stockBillKinds();
// The kind whose master table is given (ignoring case), or nullptr.
const BillKind* billKindByMaster(const QString& masterTable);
// The kind whose prefix begins the number (report drill-downs), or nullptr.
const BillKind* billKindByNumber(const QString& billNo);

}  // namespace stock
