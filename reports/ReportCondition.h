#pragma once

#include "base/LookUp.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace reports {

// An edit of a condition dialog: what it shows, and the code a picker put in its hint (empty
// once the user typed in it).
struct PickedValue {
    QString text;
    QString hint;
};

// What the sales and purchase condition dialogs hold.
struct TradeConditionInput {
    QDate from, to;
    QString billNo;       // a fragment of the number
    PickedValue partner;  // client or supplier
    PickedValue goods;    // a goods item, or with goodsByCategory a category (key in the hint)
    bool goodsByCategory = false;
    PickedValue employee;
    PickedValue storage;
};

// The rows of a master table (Goods, Storage ...) a text typed into a condition edit names: its
// code or its name, else its pinyin code (the goods' stored one, another table's made from the
// name). At most limit rows, in code order.
QList<LookUp> TypedRows(const db::Connection& conn, const QString& table, const QString& text,
                        int limit = 2);

// "(code = ? or code = ? [or name = ?])" over an edit's hint and text: a picked value matches by
// its code, a typed one by a code (and with a name column, a name) equal to it.
db::Condition codeOrName(const QString& code, const QString& name, const PickedValue& v);

// The condition of the report dialogs, every value bound: the period (both ends included), then,
// for each edit that is not empty, its part. A picked value matches by its code; a typed one
// matches a code equal to it, and in the purchase form also a name equal to it. A category
// matches its goods and those of every category below it.
db::Condition SalesCondition(const TradeConditionInput& in);
db::Condition PurchaseCondition(const TradeConditionInput& in);

}  // namespace reports
