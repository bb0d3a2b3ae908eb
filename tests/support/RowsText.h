#pragma once

#include "platform/data/DataSet.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

// The rows of a statement, each as "a|b|c".
inline QStringList statementRowList(const db::Connection& c, const QString& sql) {
    QStringList out;
    QSqlQuery q = c.exec(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(u'|');
    }
    return out;
}

// The rows of a statement as "a|b|c" lines joined by ";".
inline QString statementRows(const db::Connection& c, const QString& sql) {
    return statementRowList(c, sql).join(u';');
}

// The values of a column of a data set's rows, joined by commas.
inline QString columnValues(data::DataSet& rows, const QString& field) {
    QStringList out;
    for (int r = 0; r < rows.recordCount(); ++r)
        out << rows.valueAt(r, field).toString();
    return out.join(u',');
}
