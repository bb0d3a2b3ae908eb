#include "reports/BillQueries.h"

#include "platform/text/DateText.h"

namespace reports {

namespace {

QString stockLines(const QString& table, const QString& extra = {}) {
    return QStringLiteral(
               "select a.GoodsId, b.Name as GoodsName, c.Name as StorageName, b.Unit, ") +
           extra + QStringLiteral("a.Quantity, a.Price, a.Sums, a.Remarks from ") + table +
           QStringLiteral(
               " a left join Goods b on b.Id = a.GoodsId left join Storage c on c.Id = "
               "a.StorageNo where a.BillNo = ? order by a.ItemIndex, a.Id");
}

QString tradeLines(const QString& table, bool returns) {
    return QStringLiteral(
               "select a.GoodsId, b.Name as GoodsName, c.Name as StorageName, b.Unit, "
               "a.Quantity, a.Price, a.Rebate, a.TaxRate, a.Sums, a.Remarks") +
           (returns ? QStringLiteral(", a.OldBillNo") : QString()) + QStringLiteral(" from ") +
           table +
           QStringLiteral(
               " a left join Goods b on b.Id = a.GoodsId left join Storage c on c.Id = "
               "a.StorageNo where a.BillNo = ? order by a.ItemIndex, a.Id");
}

}  // namespace

const QList<BillQueryKind>& StockBillKinds() {
    static const QList<BillQueryKind> kinds = {
        {QStringLiteral("销售出仓单"), QStringLiteral("单据查询--销售出仓单"),
         QStringLiteral("QryGoodsOut"), QStringLiteral("QryDetailGsO"), BillCondKind::Out,
         QStringLiteral("select a.BillNo, a.Dates, d.Name as ClientName, c.Name as "
                        "OperationerName, a.OriginalNo, a.PaySum, a.AccountNo, a.LimitDay, "
                        "a.Operator, a.DeliAddr, a.FormType, sum(b.Quantity) as TotalQuantity, "
                        "sum(b.Sums) as TotalSum from GoodsOut a join DetailGsO b on a.BillNo = "
                        "b.BillNo left join Operationer c on a.Operationer = c.Id left join "
                        "Client d on a.Client = d.Id where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         tradeLines(QStringLiteral("DetailGsO"), false)},
        {QStringLiteral("进货入仓单"), QStringLiteral("单据查询--进货入仓单"),
         QStringLiteral("QryGoodsIn"), QStringLiteral("QryDetailGsIn"), BillCondKind::In,
         QStringLiteral("select a.BillNo, a.Dates, d.Name as SupplierName, c.Name as "
                        "OperationerName, a.OriginalNo, a.PaySum, a.AccountNo, sum(b.Quantity) as "
                        "TotalQuantity, sum(b.Sums) as TotalSum, a.Operator, a.FormType from "
                        "GoodsIn a join DetailGsIn b on a.BillNo = b.BillNo left join Operationer "
                        "c on a.Operationer = c.Id left join Supplier d on a.Supplier = d.Id "
                        "where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         tradeLines(QStringLiteral("DetailGsIn"), false)},
        {QStringLiteral("销售退货单"), QStringLiteral("单据查询--销售退货单"),
         QStringLiteral("QryGoodsOutT"), QStringLiteral("QryDetailGsOutT"), BillCondKind::Out,
         QStringLiteral("select a.BillNo, a.Dates, d.Name as ClientName, c.Name as "
                        "OperationerName, a.OriginalNo, sum(b.Quantity) as TotalQuantity, "
                        "sum(b.Sums) as TotalSum, a.Operator, a.AccountNo, a.BillOutNo from "
                        "GoodsOutT a join DetailGsOutT b on a.BillNo = b.BillNo left join "
                        "Operationer c on a.Operationer = c.Id left join Client d on a.Client = "
                        "d.Id where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         tradeLines(QStringLiteral("DetailGsOutT"), true)},
        {QStringLiteral("进货退货单"), QStringLiteral("单据查询--进货退货单"),
         QStringLiteral("QryGoodsInT"), QStringLiteral("QryDetailGsInT"), BillCondKind::In,
         QStringLiteral("select a.BillNo, a.Dates, d.Name as SupplierName, c.Name as "
                        "OperationerName, a.OriginalNo, sum(b.Quantity) as TotalQuantity, "
                        "sum(b.Sums) as TotalSum, a.Operator, a.AccountNo, a.BillInNo from "
                        "GoodsInT a join DetailGsInT b on a.BillNo = b.BillNo left join "
                        "Operationer c on a.Operationer = c.Id left join Supplier d on "
                        "a.Supplier = d.Id where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         tradeLines(QStringLiteral("DetailGsInT"), true)},
        {QStringLiteral("调拨单"), QStringLiteral("单据查询--调拨单"),
         QStringLiteral("QryGoodsMove"), QStringLiteral("QryDetailGsM"), BillCondKind::Move,
         QStringLiteral("select a.BillNo, a.Dates, sum(b.Quantity) as TotalQuantity, sum(b.Sums) "
                        "as TotalSum, a.Operator, c.Name as ClerkName from GoodsMove a join "
                        "DetailGsM b on a.BillNo = b.BillNo left join Operationer c on a.Clerk = "
                        "c.Id where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         QStringLiteral("select a.GoodsId, d.Name as GoodsName, b.Name as StorageOutName, c.Name "
                        "as StorageInName, d.Unit, a.Quantity, a.Price, a.Sums, a.Remarks from "
                        "DetailGsM a left join Storage b on b.Id = a.StorageNo1 left join Storage "
                        "c on c.Id = a.StorageNo2 left join Goods d on d.Id = a.GoodsId where "
                        "a.BillNo = ? order by a.ItemIndex, a.Id")},
        {QStringLiteral("其他入仓单"), QStringLiteral("单据查询--其他入仓单"),
         QStringLiteral("QryGoodsOtherIn"), QStringLiteral("QryDetailOtherIn"), BillCondKind::Stock,
         QStringLiteral("select a.BillNo, a.Dates, a.TypeIn, a.OriginalNo, sum(b.Quantity) as "
                        "TotalQuantity, sum(b.Sums) as TotalSum, a.Operator, a.Remarks, c.Name as "
                        "ClerkName from GoodsOtherIn a join DetailOtherIn b on a.BillNo = "
                        "b.BillNo left join Operationer c on a.Clerk = c.Id where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         stockLines(QStringLiteral("DetailOtherIn"))},
        {QStringLiteral("其他出仓单"), QStringLiteral("单据查询--其他出仓单"),
         QStringLiteral("QryGoodsOtherOut"), QStringLiteral("QryDetailOtherOut"),
         BillCondKind::Stock,
         QStringLiteral("select a.BillNo, a.Dates, a.TypeOut, a.OriginalNo, sum(b.Quantity) as "
                        "TotalQuantity, sum(b.Sums) as TotalSum, a.Operator, a.Remarks, c.Name as "
                        "ClerkName from GoodsOtherOut a join DetailOtherOut b on a.BillNo = "
                        "b.BillNo left join Operationer c on a.Clerk = c.Id where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         stockLines(QStringLiteral("DetailOtherOut"))},
        {QStringLiteral("盘点单"), QStringLiteral("单据查询--盘点单"),
         QStringLiteral("QryGoodsCheck"), QStringLiteral("QryDetailGsC"), BillCondKind::Stock,
         QStringLiteral("select a.BillNo, a.Dates, sum(b.Quantity1) as TotalQuantity1, "
                        "sum(b.Quantity2) as TotalQuantity2, sum(b.Quantity) as TotalQuantity, "
                        "sum(b.Sums) as TotalSum, a.Operator, c.Name as ClerkName from GoodsCheck "
                        "a join DetailGsC b on a.BillNo = b.BillNo left join Operationer c on "
                        "a.Clerk = c.Id where "),
         QStringLiteral(" group by a.BillNo order by a.Dates, a.BillNo"),
         stockLines(QStringLiteral("DetailGsC"), QStringLiteral("a.Quantity1, a.Quantity2, "))},
    };
    return kinds;
}

const QList<BillQueryKind>& MoneyBillKinds() {
    const auto fee = [](const char* table) -> QString {
        return QStringLiteral(
                   "select a.FundBillNo, a.Dates, a.FareSum, a.AccountNo, c.Name as "
                   "ClerkName, a.Operator, a.OriginalNo, a.Remarks from ") +
               QString::fromLatin1(table) +
               QStringLiteral(" a left join Operationer c on a.Clerk = c.Id where ");
    };
    const auto feeLines = [](const char* table) -> QString {
        return QStringLiteral("select * from ") + QString::fromLatin1(table) +
               QStringLiteral(" where FundBillNo = ? order by Id");
    };
    const QString order = QStringLiteral(" order by a.Dates, a.FundBillNo");
    static const QList<BillQueryKind> kinds = {
        {QStringLiteral("销售收款单"), QStringLiteral("单据查询--销售收款单"),
         QStringLiteral("QryGoodsGet"), QStringLiteral("QryDetailGet1"), BillCondKind::Get,
         QStringLiteral("select a.FundBillNo, a.Dates, a.PayType, a.PaySum, a.AccountNo, c.Name "
                        "as ClientName, a.Operator, a.OriginalNo, d.Name as ClerkName, "
                        "sum(b.ThisPay) as ThisPay from GoodsGet a join DetailGet b on "
                        "a.FundBillNo = b.FundBillNo left join Client c on a.Client = c.Id left "
                        "join Operationer d on a.Clerk = d.Id where "),
         QStringLiteral(" group by a.FundBillNo") + order,
         QStringLiteral("select * from DetailGet where FundBillNo = ? order by Id")},
        {QStringLiteral("进货付款单"), QStringLiteral("单据查询--进货付款单"),
         QStringLiteral("QryGoodsPay"), QStringLiteral("QryDetailPay1"), BillCondKind::Pay,
         QStringLiteral("select a.FundBillNo, a.Dates, a.PayType, a.PaySum, a.AccountNo, c.Name "
                        "as SupplierName, a.Operator, a.OriginalNo, d.Name as ClerkName, "
                        "sum(b.ThisPay) as ThisPay from GoodsPay a join DetailPay b on "
                        "a.FundBillNo = b.FundBillNo left join Supplier c on a.Supplier = c.Id "
                        "left join Operationer d on a.Clerk = d.Id where "),
         QStringLiteral(" group by a.FundBillNo") + order,
         QStringLiteral("select * from DetailPay where FundBillNo = ? order by ItemIndex, Id")},
        {QStringLiteral("费用单"), QStringLiteral("单据查询--费用单"),
         QStringLiteral("QryGoodsFare"), QStringLiteral("QryDetailFare"), BillCondKind::Fare,
         fee("GoodsFare"), order, feeLines("DetailFare")},
        {QStringLiteral("其他收入"), QStringLiteral("单据查询--其他收入单"),
         QStringLiteral("QryGoodsIncome"), QStringLiteral("QryDetailIncome"), BillCondKind::Income,
         fee("GoodsInCome"), order, feeLines("DetailInCome")},
        {QStringLiteral("其他支出"), QStringLiteral("单据查询--其他支出单"),
         QStringLiteral("QryGoodsoutcome"), QStringLiteral("QryDetailoutcome"),
         BillCondKind::Income, fee("GoodsOutCome"), order, feeLines("DetailOutCome")},
    };
    return kinds;
}

db::Condition BillQueryCondition(BillCondKind kind, const BillQueryInput& in) {
    db::Condition c(QStringLiteral("a.Dates >= ? and a.Dates <= ?"),
                    {text::dateText(in.from), text::dateText(in.to)});
    const auto codeOf = [&c](const QString& column, const PickedValue& v) {
        if (!v.text.isEmpty())
            c.andWith(db::Condition(
                u'(' + column + QStringLiteral(" = ? or ") + column + QStringLiteral(" = ?)"),
                {v.hint, v.text}));
    };
    switch (kind) {
        case BillCondKind::Out:
        case BillCondKind::In:
        case BillCondKind::Move:
        case BillCondKind::Stock:
            if (!in.billNo.isEmpty())
                c.andWith(db::Condition::contains(QStringLiteral("a.BillNo"), in.billNo));
            break;
        case BillCondKind::Get:
        case BillCondKind::Pay:
            if (!in.billNo.isEmpty())
                c.andWith(db::Condition::equals(QStringLiteral("a.FundBillNo"), in.billNo));
            break;
        case BillCondKind::Fare:
        case BillCondKind::Income:
            break;
    }
    switch (kind) {
        case BillCondKind::Out:
        case BillCondKind::Get:
            codeOf(QStringLiteral("a.Client"), in.partner);
            break;
        case BillCondKind::In:
        case BillCondKind::Pay:
            codeOf(QStringLiteral("a.Supplier"), in.partner);
            break;
        default:
            break;
    }
    if (kind == BillCondKind::Out || kind == BillCondKind::In)
        codeOf(QStringLiteral("a.Operationer"), in.employee);
    if (kind == BillCondKind::Fare || kind == BillCondKind::Income)
        codeOf(QStringLiteral("a.Clerk"), in.employee);
    return c;
}

}  // namespace reports
