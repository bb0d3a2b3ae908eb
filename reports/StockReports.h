#pragma once

#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "reports/ReportCondition.h"
#include "reports/TradeReports.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// The SQL and conditions of the stock reports: stock on hand (per goods and storage, per goods,
// per storage), the stock-bill lists and the stock alarm. Every value is bound.
namespace reports {

// What the stock-on-hand condition dialog holds.
struct StockConditionInput {
    PickedValue goods;  // a goods item, or with goodsByCategory a category (key in the hint)
    bool goodsByCategory = false;
    PickedValue storage;
    // The quantity test: ">" or "<" with a number; no test without both.
    QString sign;
    std::optional<double> quantity;
    PickedValue supplier;  // only the picked code counts
};
// Over Querystock: goods, storage, quantity test, supplier, each when given.
db::Condition StockCondition(const StockConditionInput& in);

// What the stock-bill list dialogs hold (transfers use both storages, the others the one).
struct StockBillConditionInput {
    QDate from, to;
    QString billNo;  // a fragment of the number
    PickedValue goods;
    bool goodsByCategory = false;
    PickedValue storage;             // other goods in/out, stock-takes: code or name
    PickedValue storage1, storage2;  // transfers: sent from, received in; picked code or name
};
db::Condition StockBillCondition(const StockBillConditionInput& in);
db::Condition MoveCondition(const StockBillConditionInput& in);
// The lines of a stock-bill list's view (QueryMove, QueryOtherOut, QueryOtherIn, Querycheck)
// around its condition, in date order.
SqlAround StockBillLinesSql(const QString& view);

// The stock alarm: goods (a.), goods category (b.) and storage (c.) of its statement.
db::Condition StockAlertCondition(const PickedValue& goods, bool goodsByCategory,
                                  const PickedValue& storage);
// Every stock row whose goods and storage exist, with the limits and the marks 超 and 缺.
QString StockAlertSql(const db::Condition& condition);

// The price the stock is valued at (0..6): 成本价, 进货价, 最近进价, 批发价, 零售价, 销价1,
// 销价2. The price column of a basis; cost outside that range.
QString PriceColumn(int basis);
// Stock rows per goods and storage valued at a basis: CostPrice (the price) and CostSum.
QString StockDetailSql(int basis, const db::Condition& condition);
// Per goods over the storages: Quantity and its value Sums at a basis.
QString StockGoodsSql(int basis, const db::Condition& condition);
// Per storage: Quantity and its cost value Sums.
QString StockStorageSql();

// A report's rows filtered on the client: the full result is kept aside and the rows show the
// ones that pass, so a new filter needs no new query.
class RowFilter {
public:
    // Reads a field of a kept row by name.
    using Row = std::function<QVariant(const QString& field)>;
    using Pass = std::function<bool(const Row& row)>;

    void setPass(Pass pass) { m_pass = std::move(pass); }
    bool active() const { return static_cast<bool>(m_pass); }
    // Keeps the rows the data set holds now as the full result.
    void take(const data::DataSet& rows);
    // The data set's rows become the kept rows that pass (all of them without a filter).
    void apply(data::DataSet& rows) const;

private:
    QList<QString> m_fields;
    QList<QList<QVariant>> m_rows;
    Pass m_pass;
};

// The stock summary's goods filter: by code or name (a typed text, or the picked code in the
// hint), or by category (the hint's code and the categories below it). Codes ignore case.
RowFilter::Pass GoodsFilter(const PickedValue& goods, bool byCategory);

}  // namespace reports
