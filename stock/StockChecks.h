#pragma once

#include "base/BillContract.h"
#include "stock/QMExportStock.h"

#include <QDate>

#include <QHash>
#include <QList>
#include <QString>

namespace stock {

// goods + " 库存数量不足!", a line break, "库存为:" stock ",少了" shortfall.
QString shortText(const QString& goodsId, double stockQuantity, double shortfall);
// The same said of a delete.
QString removalShortText(const QString& goodsId, double stockQuantity, double shortfall);

// A bill returns name (a purchase, a sale) cannot be dated after the earliest of them: a return
// comes back at what its source went at, so it stands after it. Refused naming that return and
// its date; a kind no return names is never refused.
bill::Outcome laterThanReturnRefusal(const db::Connection& conn, const QString& masterTable,
                                     const QString& billNo, const QDate& date);

// A stock as the shortage refusals key it.
QString stockKey(const QString& goodsId, const QString& storageNo);
// Unless negative stock is allowed: a re-valuation that left a stock below zero after a row (one
// of the bill's, or lower than it was: a history short from when it was allowed is not made
// worse) is refused (a bill::Refusal in an error box), in the words said of it
// (by stockKey) when there are, else naming the goods, the date of the first row at the lowest and
// the shortfall; removal says it of a delete.
void refuseShortage(const QList<TQMExportStock::Lowest>& lowest, bool removal,
                    const QHash<QString, QString>& said = {});

}  // namespace stock
