#pragma once

#include "platform/db/Connection.h"

#include <sqlite3.h>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

// The steps of a statement's query plan that read a whole big table (a ledger, its month and
// quarter totals, a bill or a bill-line table), or all its rows before a value (a range with an
// upper bound only: every year kept before the period). The plan names tables by their aliases,
// so the aliases are taken from the statement and the views it reads.
inline QStringList FullScansOfBigTables(const db::Connection& conn, const QString& sql,
                                        const QVariantMap& values = {}) {
    static const QRegularExpression big(
        QStringLiteral("^(GsInOutDlt|GsInOut(Month|Quarter)|FundGetPayDlt|Goods(In|Out|InT|OutT|"
                       "Get|Pay|Move|Check|OtherIn|OtherOut|"
                       "Fare|InCome|OutCome|Bank|ChgPrice|InOrder|OutOrder)|Detail\\w+)$"),
        QRegularExpression::CaseInsensitiveOption);
    // The statement and every view it reads, views of views included.
    QString text = sql;
    QSet<QString> seen;
    for (bool more = true; more;) {
        more = false;
        QSqlQuery v =
            conn.exec(QStringLiteral("select name, sql from sqlite_master where "
                                     "type = 'view'"));
        while (v.next()) {
            const QString name = v.value(0).toString();
            if (seen.contains(name.toLower()))
                continue;
            if (text.contains(QRegularExpression(u"\\b" + name + u"\\b",
                                                 QRegularExpression::CaseInsensitiveOption))) {
                seen.insert(name.toLower());
                text += u'\n' + v.value(1).toString();
                more = true;
            }
        }
    }
    QSet<QString> bigNames;
    static const QRegularExpression source(
        QStringLiteral("\\b(?:from|join)\\s+(\\w+)(?:\\s+(?:as\\s+)?(\\w+))?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> keywords = {
        QStringLiteral("on"),    QStringLiteral("where"), QStringLiteral("left"),
        QStringLiteral("join"),  QStringLiteral("inner"), QStringLiteral("group"),
        QStringLiteral("order"), QStringLiteral("union"), QStringLiteral("indexed")};
    for (auto it = source.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (!big.match(m.captured(1)).hasMatch())
            continue;
        bigNames.insert(m.captured(1).toLower());
        if (!m.captured(2).isEmpty() && !keywords.contains(m.captured(2).toLower()))
            bigNames.insert(m.captured(2).toLower());
    }
    QSqlQuery q = conn.exec(QStringLiteral("explain query plan ") + sql, values);
    QStringList plan, scans;
    static const QRegularExpression scan(QStringLiteral(
        "^(?:SCAN (\\w+)|SEARCH (\\w+) USING (?:COVERING )?INDEX \\w+ \\((?:\\w+|<expr>)<\\?\\))"));
    while (q.next()) {
        const QString step = q.value(3).toString();
        plan << step;
        const auto m = scan.match(step);
        if (m.hasMatch() && bigNames.contains((m.captured(1) + m.captured(2)).toLower()))
            scans << step;
    }
    if (!scans.isEmpty())
        scans << QStringLiteral("plan:\n") + plan.join(u'\n');
    return scans;
}

// The statements (their texts, each once) that run while f runs, with named places for their
// values so that their plans can be asked without them.
template <class F>
QList<QPair<QString, QVariantMap>> StatementsRun(const db::Connection& conn, F f) {
    QStringList texts;
    sqlite3* handle = *static_cast<sqlite3* const*>(conn.database().driver()->handle().constData());
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* list, void* stmt, void*) {
            const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
            auto* seen = static_cast<QStringList*>(list);
            if (!sql.startsWith(QStringLiteral("--")) && !seen->contains(sql))
                seen->append(sql);
            return 0;
        },
        &texts);
    f();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    QList<QPair<QString, QVariantMap>> out;
    for (const QString& sql : std::as_const(texts)) {
        QString named;
        QVariantMap values;
        for (const QChar ch : sql) {
            if (ch != u'?') {
                named += ch;
                continue;
            }
            const QString name = QStringLiteral(":v%1").arg(values.size());
            named += name;
            values.insert(name, QString());
        }
        out.append({named, values});
    }
    return out;
}
