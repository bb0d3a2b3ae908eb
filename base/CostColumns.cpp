#include "base/CostColumns.h"

namespace {
bool g_seesCosts = true;
}  // namespace

bool UserSeesCosts() {
    return g_seesCosts;
}

void SetUserSeesCosts(bool sees) {
    g_seesCosts = sees;
}

bool ShowsCost(const QString& tableCode, const LayoutColumn& column) {
    for (const char16_t* word : {u"成本", u"毛利", u"利润"})
        if (column.caption.contains(QString::fromUtf16(word)))
            return true;
    for (const char16_t* field : {u"CostPrice", u"CostSum", u"CostSums", u"BCostSum", u"GainSum",
                                  u"GainRate", u"GraspSum", u"StockSum"})
        if (column.code.compare(QString::fromUtf16(field), Qt::CaseInsensitive) == 0)
            return true;
    // The stock summary and ledger value every movement at cost; the profit statement's
    // spending holds the cost of sales.
    const auto is = [&](const char16_t* table, const char16_t* prefixOrField, bool suffix) {
        if (tableCode.compare(QString::fromUtf16(table), Qt::CaseInsensitive) != 0)
            return false;
        const QString f = QString::fromUtf16(prefixOrField);
        return suffix ? column.code.endsWith(f, Qt::CaseInsensitive)
                      : column.code.compare(f, Qt::CaseInsensitive) == 0;
    };
    return is(u"QryStockTotal", u"Sum", true) || is(u"TempStockDlt", u"Sum", true) ||
           is(u"MonGainStat", u"PaySum", false);
}

QList<LayoutColumn> ColumnsTheUserMaySee(const QString& tableCode, QList<LayoutColumn> columns) {
    if (g_seesCosts)
        return columns;
    columns.removeIf([&](const LayoutColumn& c) { return ShowsCost(tableCode, c); });
    return columns;
}
