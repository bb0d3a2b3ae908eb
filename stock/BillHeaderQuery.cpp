/*
 * Describes how each stock bill's header is read, for printing one bill and for listing many. A
 * kind's query holds its master table, the join to its lines (aliased b), the joins that look up
 * names (c for the employee, d for the partner), and columns that each carry an SQL expression, a
 * print name and a list name. makeQueries builds all the kinds once and billHeaderQuery serves
 * them by master table name, with an empty query for any other name. print() selects one bill by
 * its key, while listHead and listTail enclose a condition the caller writes between them.
 */
#include "stock/BillHeaderQuery.h"

#include "base/CostColumns.h"

#include <QHash>

namespace stock {

namespace {

// The member pointer chooses which name labels each column, and a column whose chosen name is
// empty is left out. Example: FormType has no print name, so it is listed but never printed.
QString selectList(const QList<HeaderColumn>& columns, QString HeaderColumn::*name) {
    QStringList items;
    for (const HeaderColumn& c : columns)
        if (!(c.*name).isEmpty())
            items << c.expression + QStringLiteral(" as ") + c.*name;
    return items.join(QStringLiteral(", "));
}

QString fromClause(const BillHeaderQuery& q, bool withLines) {
    QString from = QStringLiteral(" from ") + q.master + QStringLiteral(" a");
    if (withLines && !q.lines.isEmpty())
        from += u' ' + q.lines;
    if (!q.lookUps.isEmpty())
        from += u' ' + q.lookUps;
    return from;
}

// The columns every stock bill's header starts with, and its totals.
HeaderColumn billNo() {
    return {QStringLiteral("a.BillNo"), QStringLiteral("单号"), QStringLiteral("BillNo")};
}
HeaderColumn dates(const QString& printName = QStringLiteral("录单日期")) {
    return {QStringLiteral("a.Dates"), printName, QStringLiteral("Dates")};
}
HeaderColumn totalQuantity(const QString& printName = QStringLiteral("总数量")) {
    return {QStringLiteral("sum(b.Quantity)"), printName, QStringLiteral("TotalQuantity")};
}
HeaderColumn totalSum(const QString& printName = QStringLiteral("总金额")) {
    return {QStringLiteral("sum(b.Sums)"), printName, QStringLiteral("TotalSum")};
}
HeaderColumn clerk(const QString& printName) {
    return {QStringLiteral("c.Name"), printName, QStringLiteral("ClerkName")};
}

BillHeaderQuery query(const char* master, const char* lines, QString lookUps,
                      QList<HeaderColumn> columns) {
    BillHeaderQuery q;
    q.master = QString::fromLatin1(master);
    q.key = QStringLiteral("BillNo");
    q.lines = QStringLiteral("join %1 b on a.BillNo = b.BillNo").arg(QString::fromLatin1(lines));
    q.lookUps = std::move(lookUps);
    q.columns = std::move(columns);
    return q;
}

// A purchase or sale and their returns: the partner and the employee looked up.
BillHeaderQuery trade(const char* master, const char* lines, bool client,
                      QList<HeaderColumn> rest) {
    // The list name follows the partner table, e.g. ClientName for a sale and SupplierName for a
    // purchase.
    const QString partner = client ? QStringLiteral("Client") : QStringLiteral("Supplier");
    QList<HeaderColumn> columns = {
        billNo(),
        dates(),
        {QStringLiteral("d.Name"), client ? QStringLiteral("客户") : QStringLiteral("供应商"),
         partner + QStringLiteral("Name")},
        {QStringLiteral("c.Name"), QStringLiteral("业务员"), QStringLiteral("OperationerName")},
        masterColumn("OriginalNo", QStringLiteral("票号"))};
    columns += rest;
    // Both look-ups are left joins, so a bill whose employee or partner code has no row is still
    // listed, with an empty name.
    return query(master, lines,
                 QStringLiteral("left join Operationer c on a.Operationer = c.Id left join %1 d "
                                "on a.%1 = d.Id")
                     .arg(partner),
                 columns);
}

HeaderQueries makeQueries() {
    // Kinds without a partner name the employee from their Clerk column instead.
    const QString byClerk = QStringLiteral("left join Operationer c on a.Clerk = c.Id");
    const HeaderColumn formType = masterColumn("FormType", {});
    const HeaderColumn operatorName = masterColumn("Operator", QStringLiteral("操作员"));
    HeaderQueries q;
    q.insert(QStringLiteral("GoodsIn"),
             trade("GoodsIn", "DetailGsIn", false,
                   {masterColumn("PaySum", QStringLiteral("付款额")),
                    masterColumn("AccountNo", QStringLiteral("付款帐号")), totalQuantity(),
                    totalSum(), operatorName, formType}));
    q.insert(
        QStringLiteral("GoodsOut"),
        trade("GoodsOut", "DetailGsO", true,
              {masterColumn("PaySum", QStringLiteral("收款金额")),
               masterColumn("AccountNo", QStringLiteral("收款帐号")),
               masterColumn("LimitDay", QStringLiteral("收款期限")), totalQuantity(), totalSum(),
               operatorName, masterColumn("DeliAddr", QStringLiteral("送货地址")), formType}));
    q.insert(QStringLiteral("GoodsInT"),
             trade("GoodsInT", "DetailGsInT", false,
                   {totalQuantity(), totalSum(), operatorName,
                    masterColumn("AccountNo", QStringLiteral("退货帐号")),
                    masterColumn("BillInNo", QStringLiteral("进货单号"))}));
    q.insert(QStringLiteral("GoodsOutT"),
             trade("GoodsOutT", "DetailGsOutT", true,
                   {totalQuantity(), totalSum(), operatorName,
                    masterColumn("AccountNo", QStringLiteral("退货帐号")),
                    masterColumn("BillOutNo", QStringLiteral("销售单号"))}));
    q.insert(QStringLiteral("GoodsMove"),
             query("GoodsMove", "DetailGsM", byClerk,
                   {billNo(), dates(QStringLiteral("日期")), totalQuantity(), totalSum(),
                    operatorName, clerk(QStringLiteral("经办人"))}));
    q.insert(QStringLiteral("GoodsCheck"),
             query("GoodsCheck", "DetailGsC", byClerk,
                   {billNo(),
                    dates(),
                    {QStringLiteral("sum(b.Quantity1)"), QStringLiteral("帐面数量"),
                     QStringLiteral("TotalQuantity1")},
                    {QStringLiteral("sum(b.Quantity2)"), QStringLiteral("实际数量"),
                     QStringLiteral("TotalQuantity2")},
                    totalQuantity(QStringLiteral("盈亏数量")),
                    totalSum(QStringLiteral("盈亏金额")),
                    operatorName,
                    clerk(QStringLiteral("业务员"))}));
    // The goods-in slip calls the user who entered it 操作员, the goods-out slip 业务员.
    q.insert(QStringLiteral("GoodsOtherIn"),
             query("GoodsOtherIn", "DetailOtherIn", byClerk,
                   {billNo(), dates(), masterColumn("TypeIn", QStringLiteral("入仓类型")),
                    masterColumn("OriginalNo", QStringLiteral("票号")), totalQuantity(), totalSum(),
                    operatorName, clerk(QStringLiteral("经办人")),
                    masterColumn("Remarks", QStringLiteral("备注"))}));
    q.insert(
        QStringLiteral("GoodsOtherOut"),
        query("GoodsOtherOut", "DetailOtherOut", byClerk,
              {billNo(), dates(), masterColumn("TypeOut", QStringLiteral("出仓类型")),
               masterColumn("OriginalNo", QStringLiteral("票号")), totalQuantity(), totalSum(),
               masterColumn("Operator", QStringLiteral("业务员")), clerk(QStringLiteral("经办人")),
               masterColumn("Remarks", QStringLiteral("备注"))}));
    // The price-change slip looks up no names, so its columns come from the master and its lines
    // alone.
    q.insert(QStringLiteral("GoodsChgPrice"),
             query("GoodsChgPrice", "DetailChgPrice", {},
                   {billNo(), dates(), totalQuantity(), totalSum(), operatorName,
                    masterColumn("Remarks", QStringLiteral("备注"))}));
    return q;
}

}  // namespace

HeaderColumn masterColumn(const char* name, const QString& printName) {
    const QString n = QString::fromLatin1(name);
    return {QStringLiteral("a.") + n, printName, n};
}

PrintQuery BillHeaderQuery::print(const QString& billNo, bool seesCosts) const {
    if (columns.isEmpty())
        return {};
    // Totals need the lines' join and a group by, so both are added only when the kind prints
    // totals and has lines.
    const bool totals = printsTotals && !lines.isEmpty();
    QList<HeaderColumn> printed = columns;
    QStringList withheld;
    if (!seesCosts)
        for (HeaderColumn& c : printed)
            if (!c.printName.isEmpty() && ShowsCost(master, c.listName)) {
                // The column stays in the select as null, so the printed layout keeps its place,
                // and its print name is returned among the withheld ones.
                c.expression = QStringLiteral("null");
                withheld << c.printName;
            }
    // The single "?" is bound to billNo in the returned values.
    QString sql = QStringLiteral("select ") + selectList(printed, &HeaderColumn::printName) +
                  fromClause(*this, totals) + QStringLiteral(" where a.") + key +
                  QStringLiteral(" = ?");
    if (totals)
        sql += QStringLiteral(" group by a.") + key;
    return {sql, {billNo}, withheld};
}

PrintQuery BillHeaderQuery::print(const QString& billNo) const {
    // Whether costs show is taken from the logged-in user's rights.
    return print(billNo, UserSeesCosts());
}

QString BillHeaderQuery::listHead() const {
    // The text ends in " where ", so the caller must append a condition and then listTail.
    return QStringLiteral("select ") + selectList(columns, &HeaderColumn::listName) +
           fromClause(*this, true) + QStringLiteral(" where ");
}

QString BillHeaderQuery::listTail() const {
    // Without lines there is no aggregate, so the rows are ordered by date and then key without
    // grouping.
    const QString order = QStringLiteral(" order by a.Dates, a.") + key;
    // Grouped by the key itself, SQLite may walk every bill in key order to save the grouping's
    // sort and test each one's date: with years of history that reads them all. The unary plus
    // (same values, same collation) leaves the date index to bound the read.
    return lines.isEmpty() ? order : QStringLiteral(" group by +a.") + key + order;
}

const BillHeaderQuery& headerQueryOf(const HeaderQueries& queries, const QString& masterTable) {
    // A default-constructed query with no columns: its print() returns an empty PrintQuery. Being
    // static, the returned reference never dangles.
    static const BillHeaderQuery none;
    const auto it = queries.constFind(masterTable);
    return it == queries.constEnd() ? none : *it;
}

const BillHeaderQuery& billHeaderQuery(const QString& masterTable) {
    // The table is built on the first call and shared by every later one.
    static const HeaderQueries queries = makeQueries();
    return headerQueryOf(queries, masterTable);
}

}  // namespace stock
