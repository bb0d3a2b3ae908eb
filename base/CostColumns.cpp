#include "base/CostColumns.h"

#include "platform/ui/MessageService.h"

namespace {
bool g_seesCosts = true;

bool is(const QString& a, const char16_t* b) {
    return a.compare(QString::fromUtf16(b), Qt::CaseInsensitive) == 0;
}

bool isAny(const QString& a, std::initializer_list<const char16_t*> list) {
    for (const char16_t* b : list)
        if (is(a, b))
            return true;
    return false;
}

// Layouts whose price and amount are at cost: the lines of the transfer, the stock-take, the
// other goods in and out and the cost re-pricing, their bill queries and their reports.
bool pricedAtCost(const QString& table) {
    return isAny(table, {u"DetailGsM", u"DetailGsC", u"DetailOtherIn", u"DetailOtherOut",
                         u"DetailChgPrice", u"QryDetailGsM", u"QryDetailGsC", u"QryDetailOtherIn",
                         u"QryDetailOtherOut", u"QryCheckGoods", u"QryOtherIn", u"QryOtherOut",
                         u"FrmMoveGoods", u"QueryFirstStock"});
}

// Bill masters and bill query lists whose total is the sum of such lines.
bool totalAtCost(const QString& table) {
    return isAny(table,
                 {u"GoodsMove", u"GoodsCheck", u"GoodsOtherIn", u"GoodsOtherOut", u"GoodsChgPrice",
                  u"QryGoodsMove", u"QryGoodsCheck", u"QryGoodsOtherIn", u"QryGoodsOtherOut"});
}

// The stock reports: their amounts are stock at cost.
bool stockAtCost(const QString& table) {
    return isAny(table, {u"QryStock", u"QryStockCang", u"QryStockTotal", u"QryStockZong"});
}

bool codeShowsCost(const QString& table, const QString& code) {
    if (isAny(code, {u"CostPrice", u"CostSum", u"CostSums", u"BCostSum", u"GainSum", u"GainRate",
                     u"GraspSum", u"StockSum"}))
        return true;
    if (pricedAtCost(table) && isAny(code, {u"Price", u"Sums"}))
        return true;
    if (totalAtCost(table) && is(code, u"TotalSum"))
        return true;
    if (stockAtCost(table) && is(code, u"Sums"))
        return true;
    // The stock summary and ledger value every movement at cost; the profit statement's
    // spending holds the cost of sales.
    if ((is(table, u"QryStockTotal") || is(table, u"TempStockDlt")) &&
        code.endsWith(QStringLiteral("Sum"), Qt::CaseInsensitive))
        return true;
    // The closed months: the other goods in and out, the stock-take, the re-pricing and the
    // transfers move goods at cost; the profit statement's cost of sales, and its totals, hold
    // them.
    if (is(table, u"Monstat"))
        return isAny(code,
                     {u"OtherInSum", u"OtherOutSum", u"CheckSum", u"ChgCostSum", u"MoveCostSum"});
    return is(table, u"MonGainStat") &&
           isAny(code, {u"PaySum", u"GetSum", u"OutSum", u"OtherInSum", u"OtherOutSum"});
}
}  // namespace

bool UserSeesCosts() {
    return g_seesCosts;
}

void SetUserSeesCosts(bool sees) {
    g_seesCosts = sees;
}

bool CheckCostRight(bool show) {
    if (!g_seesCosts && show)
        ui::information(QString(), QStringLiteral("对不起,你没有查看成本价权限!"));
    return g_seesCosts;
}

bool ShowsCost(const QString& tableCode, const QString& columnCode) {
    return codeShowsCost(tableCode, columnCode);
}

bool WithheldFromUser(const QString& tableCode, const QString& columnCode) {
    return !g_seesCosts && codeShowsCost(tableCode, columnCode);
}

QList<LayoutColumn> ColumnsTheUserMaySee(const QString& tableCode, QList<LayoutColumn> columns,
                                         bool seesCosts) {
    if (seesCosts)
        return columns;
    columns.removeIf([&](const LayoutColumn& c) { return codeShowsCost(tableCode, c.code); });
    return columns;
}

QList<LayoutColumn> ColumnsTheUserMaySee(const QString& tableCode, QList<LayoutColumn> columns) {
    return ColumnsTheUserMaySee(tableCode, std::move(columns), g_seesCosts);
}
