#include "stock/BillKinds.h"

namespace stock {

const QList<BillKind>& stockBillKinds() {
    static const QList<BillKind> kinds = {
        {QStringLiteral("进货入仓单"), QStringLiteral("TFrmBillIn"), QStringLiteral("FrmBillIn"),
         QStringLiteral("GoodsIn"), QStringLiteral("DetailGsIn"), QStringLiteral("JH"),
         QStringLiteral("进货入仓"), QStringLiteral("Queryindlt"), QStringLiteral("jhd.htm")},
        {QStringLiteral("销售出仓单"), QStringLiteral("TFrmBillOut"), QStringLiteral("FrmBillOut"),
         QStringLiteral("GoodsOut"), QStringLiteral("DetailGsO"), QStringLiteral("XS"),
         QStringLiteral("销售出仓"), QStringLiteral("QueryOutDlt"),
         QStringLiteral("salesorderd.htm")},
        {QStringLiteral("进货退货单"), QStringLiteral("TFrmBillInT"), QStringLiteral("FrmBillInT"),
         QStringLiteral("GoodsInT"), QStringLiteral("DetailGsInT"), QStringLiteral("JT"),
         QStringLiteral("进货退货"), QStringLiteral("Queryinback"), QStringLiteral("jhthd.htm")},
        {QStringLiteral("销售退货单"), QStringLiteral("TFrmBillOutT"),
         QStringLiteral("FrmBillOutT"), QStringLiteral("GoodsOutT"), QStringLiteral("DetailGsOutT"),
         QStringLiteral("XT"), QStringLiteral("销售退货"), QStringLiteral("QueryOutBack"),
         QStringLiteral("salesthd.htm")},
        {QStringLiteral("调 拨 单"), QStringLiteral("TFrmBillMove"), QStringLiteral("FrmBillMove"),
         QStringLiteral("GoodsMove"), QStringLiteral("DetailGsM"), QStringLiteral("DB"),
         QStringLiteral("调拨出仓"), QStringLiteral("QueryMove"), QStringLiteral("dbd.htm")},
        {QStringLiteral("盘  点  单"), QStringLiteral("TFrmBillCheck"),
         QStringLiteral("FrmBillCheck"), QStringLiteral("GoodsCheck"), QStringLiteral("DetailGsC"),
         QStringLiteral("PD"), QStringLiteral("调整库存"), QStringLiteral("QueryCheck"),
         QStringLiteral("pdd.htm")},
        {QStringLiteral("其他入仓单"), QStringLiteral("TFrmBillOtherIn"),
         QStringLiteral("FrmBillOtherIn"), QStringLiteral("GoodsOtherIn"),
         QStringLiteral("DetailOtherIn"), QStringLiteral("QJ"), QStringLiteral("其他入仓"),
         QStringLiteral("QueryOtherIn"), QStringLiteral("qtrcd.htm")},
        {QStringLiteral("其他出仓单"), QStringLiteral("TFrmBillOtherOut"),
         QStringLiteral("FrmBillOtherOut"), QStringLiteral("GoodsOtherOut"),
         QStringLiteral("DetailOtherOut"), QStringLiteral("QC"), QStringLiteral("其他出仓"),
         QStringLiteral("QueryOtherOut"), QStringLiteral("qtccd.htm")},
        {QStringLiteral("调 价 单"), QStringLiteral("TFrmBillChgPrice"),
         QStringLiteral("FrmBillChgPrice"), QStringLiteral("GoodsChgPrice"),
         QStringLiteral("DetailChgPrice"), QStringLiteral("TJ"), QStringLiteral("成本调价"),
         QStringLiteral("Querychgprice"), QStringLiteral("qtrcd.htm")},
    };
    return kinds;
}

const BillKind* billKindByMaster(const QString& masterTable) {
    for (const BillKind& k : stockBillKinds())
        if (k.masterTable.compare(masterTable, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

const BillKind* billKindByNumber(const QString& billNo) {
    const QString prefix = billNo.left(2);
    for (const BillKind& k : stockBillKinds())
        if (k.prefix.compare(prefix, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

}  // namespace stock
