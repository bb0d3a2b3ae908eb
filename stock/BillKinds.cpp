/*
 * Holds the fixed list of nine stock bill kinds and two lookups over it. Each kind ties together a
 * header caption, window class, module code, master and line tables, a two-letter number prefix,
 * ledger text, print view and help page. The list is a function-local static built on the first
 * call, so the references and pointers the lookups return stay valid for the rest of the run.
 * billKindByMaster matches a master table name and billKindByNumber matches the first two
 * characters of a bill number. Both ignore case, return the first match in list order, and give
 * nullptr when no kind matches.
 */
#include "stock/BillKinds.h"

namespace stock {

// The static is built once, on the first call; C++ makes that initialization happen once even if
// several threads call at the same time. The order of the entries is the order both lookups search
// in.
const QList<BillKind>& stockBillKinds() {
    // Each entry sets every field by name, so a field added to BillKind starts empty for every
    // kind until it is set here. Each master table and each prefix appears once, so a lookup can
    // only ever match one kind.
    static const QList<BillKind> kinds = {{.caption = QStringLiteral("进货入仓单"),
                                           .windowClass = QStringLiteral("TFrmBillIn"),
                                           .moduleCode = QStringLiteral("FrmBillIn"),
                                           .masterTable = QStringLiteral("GoodsIn"),
                                           .detailTable = QStringLiteral("DetailGsIn"),
                                           .prefix = QStringLiteral("JH"),
                                           .ledgerText = QStringLiteral("进货入仓"),
                                           .printView = QStringLiteral("Queryindlt"),
                                           .helpPage = QStringLiteral("jhd.htm")},
                                          {.caption = QStringLiteral("销售出仓单"),
                                           .windowClass = QStringLiteral("TFrmBillOut"),
                                           .moduleCode = QStringLiteral("FrmBillOut"),
                                           .masterTable = QStringLiteral("GoodsOut"),
                                           .detailTable = QStringLiteral("DetailGsO"),
                                           .prefix = QStringLiteral("XS"),
                                           .ledgerText = QStringLiteral("销售出仓"),
                                           .printView = QStringLiteral("QueryOutDlt"),
                                           .helpPage = QStringLiteral("salesorderd.htm")},
                                          {.caption = QStringLiteral("进货退货单"),
                                           .windowClass = QStringLiteral("TFrmBillInT"),
                                           .moduleCode = QStringLiteral("FrmBillInT"),
                                           .masterTable = QStringLiteral("GoodsInT"),
                                           .detailTable = QStringLiteral("DetailGsInT"),
                                           .prefix = QStringLiteral("JT"),
                                           .ledgerText = QStringLiteral("进货退货"),
                                           .printView = QStringLiteral("Queryinback"),
                                           .helpPage = QStringLiteral("jhthd.htm")},
                                          {.caption = QStringLiteral("销售退货单"),
                                           .windowClass = QStringLiteral("TFrmBillOutT"),
                                           .moduleCode = QStringLiteral("FrmBillOutT"),
                                           .masterTable = QStringLiteral("GoodsOutT"),
                                           .detailTable = QStringLiteral("DetailGsOutT"),
                                           .prefix = QStringLiteral("XT"),
                                           .ledgerText = QStringLiteral("销售退货"),
                                           .printView = QStringLiteral("QueryOutBack"),
                                           .helpPage = QStringLiteral("salesthd.htm")},
                                          {.caption = QStringLiteral("调 拨 单"),
                                           .windowClass = QStringLiteral("TFrmBillMove"),
                                           .moduleCode = QStringLiteral("FrmBillMove"),
                                           .masterTable = QStringLiteral("GoodsMove"),
                                           .detailTable = QStringLiteral("DetailGsM"),
                                           .prefix = QStringLiteral("DB"),
                                           .ledgerText = QStringLiteral("调拨出仓"),
                                           .printView = QStringLiteral("QueryMove"),
                                           .helpPage = QStringLiteral("dbd.htm")},
                                          {.caption = QStringLiteral("盘  点  单"),
                                           .windowClass = QStringLiteral("TFrmBillCheck"),
                                           .moduleCode = QStringLiteral("FrmBillCheck"),
                                           .masterTable = QStringLiteral("GoodsCheck"),
                                           .detailTable = QStringLiteral("DetailGsC"),
                                           .prefix = QStringLiteral("PD"),
                                           .ledgerText = QStringLiteral("调整库存"),
                                           .printView = QStringLiteral("QueryCheck"),
                                           .helpPage = QStringLiteral("pdd.htm")},
                                          {.caption = QStringLiteral("其他入仓单"),
                                           .windowClass = QStringLiteral("TFrmBillOtherIn"),
                                           .moduleCode = QStringLiteral("FrmBillOtherIn"),
                                           .masterTable = QStringLiteral("GoodsOtherIn"),
                                           .detailTable = QStringLiteral("DetailOtherIn"),
                                           .prefix = QStringLiteral("QJ"),
                                           .ledgerText = QStringLiteral("其他入仓"),
                                           .printView = QStringLiteral("QueryOtherIn"),
                                           .helpPage = QStringLiteral("qtrcd.htm")},
                                          {.caption = QStringLiteral("其他出仓单"),
                                           .windowClass = QStringLiteral("TFrmBillOtherOut"),
                                           .moduleCode = QStringLiteral("FrmBillOtherOut"),
                                           .masterTable = QStringLiteral("GoodsOtherOut"),
                                           .detailTable = QStringLiteral("DetailOtherOut"),
                                           .prefix = QStringLiteral("QC"),
                                           .ledgerText = QStringLiteral("其他出仓"),
                                           .printView = QStringLiteral("QueryOtherOut"),
                                           .helpPage = QStringLiteral("qtccd.htm")},
                                          {.caption = QStringLiteral("调 价 单"),
                                           .windowClass = QStringLiteral("TFrmBillChgPrice"),
                                           .moduleCode = QStringLiteral("FrmBillChgPrice"),
                                           .masterTable = QStringLiteral("GoodsChgPrice"),
                                           .detailTable = QStringLiteral("DetailChgPrice"),
                                           .prefix = QStringLiteral("TJ"),
                                           .ledgerText = QStringLiteral("成本调价"),
                                           .printView = QStringLiteral("Querychgprice"),
                                           .helpPage = QStringLiteral("qtrcd.htm")}};
    // The reference points at the static, so callers may keep it, or pointers into it, without
    // copying.
    return kinds;
}

// This is a linear search over the nine kinds. For example, "goodsin" finds the GoodsIn kind
// because case is ignored.
const BillKind* billKindByMaster(const QString& masterTable) {
    // The comparison uses the whole name, so a longer table name such as GoodsInOrder does not
    // match GoodsIn.
    for (const BillKind& k : stockBillKinds())
        if (k.masterTable.compare(masterTable, Qt::CaseInsensitive) == 0)
            return &k;
    // A table outside the list, for example an order table, gives nullptr, and the caller must
    // check for it.
    return nullptr;
}

// For example, a number beginning "XS" finds the GoodsOut kind, and "jh" finds GoodsIn because
// case is ignored.
const BillKind* billKindByNumber(const QString& billNo) {
    // left(2) returns the whole string when it is shorter than two characters. A one-character or
    // empty number then equals no two-letter prefix and falls through to nullptr.
    const QString prefix = billNo.left(2);
    for (const BillKind& k : stockBillKinds())
        if (k.prefix.compare(prefix, Qt::CaseInsensitive) == 0)
            return &k;
    // A number whose first two letters are no kind's prefix gives nullptr, as used for report
    // drill-downs that cannot be opened.
    return nullptr;
}

}  // namespace stock
