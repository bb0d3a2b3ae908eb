/*
 * Runs queries on a db::Connection and copies captions and required flags from the system
 * database's field dictionary onto a data set's fields. TKZADOQuery applies the dictionary again
 * after each open() and on each write of RefreshField. It reads the dictionary from System, or
 * else from the look-up sources.
 */
#include "components/data/KZADODB.h"

#include "components/controls/KZImeLookup.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

int QueryValues(const db::Connection& conn, const QString& sql, const QVariantList& values,
                QVariantList* out) {
    QSqlQuery q = conn.exec(sql, values);
    // Without a row, *out is left as it was and 0 is returned; only a found row clears and refills
    // it.
    if (!q.next())
        return 0;
    const int n = q.record().count();
    out->clear();
    for (int i = 0; i < n; ++i)
        out->append(q.value(i));
    return n;
}

void ApplyFieldDictionary(const db::Connection& sys, const QString& tableName, data::DataSet& ds) {
    if (tableName.trimmed().isEmpty() || !ds.isActive())
        return;
    // Ordered by Id, so when a field appears twice, the later row is applied last and wins.
    QSqlQuery q = sys.exec(QStringLiteral("select FieldName, CFieldName, CanNull from tDictDlt "
                                          "where Tablename = ? order by Id"),
                           {tableName.trimmed()});
    while (q.next()) {
        data::Field* f = ds.findField(q.value(0).toString());
        if (!f)
            continue;
        f->caption = q.value(1).toString();
        f->required = !q.value(2).toBool();
    }
}

void TKZADOQuery::open(const db::Connection& business, const QString& sql,
                       const QVariantList& values) {
    load(business, sql, values);
    ApplyFieldDictionary();
}

// The value written is ignored, so any write applies the dictionary again.
void TKZADOQuery::setRefreshField(bool) {
    ApplyFieldDictionary();
}

void TKZADOQuery::ApplyFieldDictionary() {
    if (DictTableName.isEmpty())
        return;
    // System comes first; without it the look-up sources' system connection is used. When neither
    // exists, the fields keep their own captions.
    const db::Connection* sys = System;
    if (!sys) {
        const ImeLookupSources& src = CurrentImeLookupSources();
        sys = src.system ? src.system() : nullptr;
    }
    if (sys)
        ::ApplyFieldDictionary(*sys, DictTableName, *this);
}
