#pragma once

#include "platform/data/DataSet.h"

#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

// The values of the first row of a statement (values bound): 0 without a row, else the number
// of columns, with *out holding them in order.
int QueryValues(const db::Connection& conn, const QString& sql, const QVariantList& values,
                QVariantList* out);

// Captions and required flags of a data set's fields from the field dictionary tDictDlt of the
// system database: for every row of the table, in order, the field of that name takes the
// caption and is required when CanNull is off (a later row overrides an earlier one); rows for
// fields the data set lacks are left out. An empty table name changes nothing.
void ApplyFieldDictionary(const db::Connection& sys, const QString& tableName, data::DataSet& ds);

// The library's query: a data set whose fields take their captions from the field dictionary.
// (The database keeps money and quantities alike as REAL, so no field is formatted as money.)
class TKZADOQuery : public data::DataSet {
    Q_OBJECT
public:
    using data::DataSet::DataSet;

    QString DictTableName;
    using data::DataSet::open;
    // Runs the statement; the dictionary applies when DictTableName is set.
    void open(const db::Connection& business, const QString& sql, const QVariantList& values = {});
    // Writing it, with any value, applies the dictionary again; it reads as false.
    void setRefreshField(bool);
    bool refreshField() const { return false; }
    void ApplyFieldDictionary();
    // The system database of the dictionary (the library's look-up sources when unset).
    const db::Connection* System = nullptr;
};
