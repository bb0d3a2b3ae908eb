/*
 * Describes each kind of bill shown by the bill queries and builds the condition its dialog asks
 * for. StockBillKinds and MoneyBillKinds each build their list once, on first call, as a
 * function-local static, and return the same list after that. Each kind pairs its texts and
 * layouts with the head and tail of its header query's list statement, and with a lines statement
 * that binds one value: the bill number. BillQueryCondition gives the condition that goes between
 * a kind's masterSql and groupBy.
 */
#include "reports/BillQueries.h"

#include "money/MoneyHeaderQuery.h"
#include "platform/text/DateText.h"
#include "stock/BillHeaderQuery.h"

namespace reports {

namespace {

// extra goes just before a.Quantity, so it must end with ", " (the check bill passes "a.Quantity1,
// a.Quantity2, "). The left joins keep lines whose goods or storage row is missing, with null
// names. Lines are ordered by ItemIndex, then Id.
QString stockLines(const QString& table, const QString& extra = {}) {
    return QStringLiteral(
               "select a.GoodsId, b.Name as GoodsName, c.Name as StorageName, b.Unit, ") +
           extra + QStringLiteral("a.Quantity, a.Price, a.Sums, a.Remarks from ") + table +
           QStringLiteral(
               " a left join Goods b on b.Id = a.GoodsId left join Storage c on c.Id = "
               "a.StorageNo where a.BillNo = ? order by a.ItemIndex, a.Id");
}

// Trade lines add Rebate and TaxRate; return kinds also append a.OldBillNo as the last column.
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

// A kind listed through its header query.
BillQueryKind listed(const char* item, const char* caption, const char* masterLayout,
                     const char* detailLayout, BillCondKind dialog,
                     const stock::BillHeaderQuery& header, QString linesSql) {
    // listHead becomes masterSql and listTail becomes groupBy; the kind stores the strings, not
    // the header query.
    return {QString::fromUtf8(item),
            QString::fromUtf8(caption),
            QString::fromLatin1(masterLayout),
            QString::fromLatin1(detailLayout),
            dialog,
            header.listHead(),
            header.listTail(),
            std::move(linesSql)};
}

}  // namespace

const QList<BillQueryKind>& StockBillKinds() {
    // The lambda returns the reference that stock::billHeaderQuery gives for the table name; it is
    // used only while the list is built.
    const auto header = [](const char* table) -> const stock::BillHeaderQuery& {
        return stock::billHeaderQuery(QString::fromLatin1(table));
    };
    // The 调拨单 lines join Storage twice, through StorageNo1 and StorageNo2, to give the out and in
    // storage names.
    static const QList<BillQueryKind> kinds = {
        listed("销售出仓单", "单据查询--销售出仓单", "QryGoodsOut", "QryDetailGsO",
               BillCondKind::Out, header("GoodsOut"),
               tradeLines(QStringLiteral("DetailGsO"), false)),
        listed("进货入仓单", "单据查询--进货入仓单", "QryGoodsIn", "QryDetailGsIn",
               BillCondKind::In, header("GoodsIn"),
               tradeLines(QStringLiteral("DetailGsIn"), false)),
        listed("销售退货单", "单据查询--销售退货单", "QryGoodsOutT", "QryDetailGsOutT",
               BillCondKind::Out, header("GoodsOutT"),
               tradeLines(QStringLiteral("DetailGsOutT"), true)),
        listed("进货退货单", "单据查询--进货退货单", "QryGoodsInT", "QryDetailGsInT",
               BillCondKind::In, header("GoodsInT"),
               tradeLines(QStringLiteral("DetailGsInT"), true)),
        listed("调拨单", "单据查询--调拨单", "QryGoodsMove", "QryDetailGsM", BillCondKind::Move,
               header("GoodsMove"),
               QStringLiteral(
                   "select a.GoodsId, d.Name as GoodsName, b.Name as StorageOutName, c.Name "
                   "as StorageInName, d.Unit, a.Quantity, a.Price, a.Sums, a.Remarks from "
                   "DetailGsM a left join Storage b on b.Id = a.StorageNo1 left join Storage "
                   "c on c.Id = a.StorageNo2 left join Goods d on d.Id = a.GoodsId where "
                   "a.BillNo = ? order by a.ItemIndex, a.Id")),
        listed("其他入仓单", "单据查询--其他入仓单", "QryGoodsOtherIn", "QryDetailOtherIn",
               BillCondKind::Stock, header("GoodsOtherIn"),
               stockLines(QStringLiteral("DetailOtherIn"))),
        listed("其他出仓单", "单据查询--其他出仓单", "QryGoodsOtherOut", "QryDetailOtherOut",
               BillCondKind::Stock, header("GoodsOtherOut"),
               stockLines(QStringLiteral("DetailOtherOut"))),
        listed(
            "盘点单", "单据查询--盘点单", "QryGoodsCheck", "QryDetailGsC", BillCondKind::Stock,
            header("GoodsCheck"),
            stockLines(QStringLiteral("DetailGsC"), QStringLiteral("a.Quantity1, a.Quantity2, "))),
    };
    return kinds;
}

const QList<BillQueryKind>& MoneyBillKinds() {
    // Money kinds take their header from money::moneyHeaderQuery, which returns the same
    // stock::BillHeaderQuery type.
    const auto header = [](const char* table) -> const stock::BillHeaderQuery& {
        return money::moneyHeaderQuery(QString::fromLatin1(table));
    };
    // Fee, income and expense lines are all read by FundBillNo and ordered by Id.
    const auto feeLines = [](const char* table) -> QString {
        return QStringLiteral("select * from ") + QString::fromLatin1(table) +
               QStringLiteral(" where FundBillNo = ? order by Id");
    };
    // Payment lines are ordered by ItemIndex, then Id; receipt lines by Id alone. 其他收入 and 其他支出
    // both use the Income dialog.
    static const QList<BillQueryKind> kinds = {
        listed("销售收款单", "单据查询--销售收款单", "QryGoodsGet", "QryDetailGet1",
               BillCondKind::Get, header("GoodsGet"),
               QStringLiteral("select * from DetailGet where FundBillNo = ? order by Id")),
        listed(
            "进货付款单", "单据查询--进货付款单", "QryGoodsPay", "QryDetailPay1", BillCondKind::Pay,
            header("GoodsPay"),
            QStringLiteral("select * from DetailPay where FundBillNo = ? order by ItemIndex, Id")),
        listed("费用单", "单据查询--费用单", "QryGoodsFare", "QryDetailFare", BillCondKind::Fare,
               header("GoodsFare"), feeLines("DetailFare")),
        listed("其他收入", "单据查询--其他收入单", "QryGoodsIncome", "QryDetailIncome",
               BillCondKind::Income, header("GoodsInCome"), feeLines("DetailInCome")),
        listed("其他支出", "单据查询--其他支出单", "QryGoodsoutcome", "QryDetailoutcome",
               BillCondKind::Income, header("GoodsOutCome"), feeLines("DetailOutCome")),
    };
    return kinds;
}

db::Condition BillQueryCondition(BillCondKind kind, const BillQueryInput& in) {
    // The period includes both ends, and the dates are bound as date text.
    db::Condition c(QStringLiteral("a.Dates >= ? and a.Dates <= ?"),
                    {text::dateText(in.from), text::dateText(in.to)});
    // Skipped when the typed text is empty. Otherwise the column must equal either the picked code
    // (hint) or the typed text: a hint "C01" with the text "C01" matches C01, and a hint with no
    // match still lets a typed code through.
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
            // Fee and income kinds ignore billNo.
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
        // Move, Stock, Fare and Income kinds ignore the partner.
        default:
            break;
    }
    // Out and In filter the employee by Operationer, Fare and Income by Clerk; Get, Pay, Move and
    // Stock ignore the employee.
    if (kind == BillCondKind::Out || kind == BillCondKind::In)
        codeOf(QStringLiteral("a.Operationer"), in.employee);
    if (kind == BillCondKind::Fare || kind == BillCondKind::Income)
        codeOf(QStringLiteral("a.Clerk"), in.employee);
    return c;
}

}  // namespace reports
