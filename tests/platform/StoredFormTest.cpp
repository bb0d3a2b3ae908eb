#include "platform/db/Connection.h"
#include "platform/db/StoredForm.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

namespace {

QString described(const QVariant& v) {
    return QString::fromLatin1(v.metaType().name()) + u' ' +
           (v.isNull() ? QStringLiteral("<null>") : v.toString());
}

// What a save shows of the values it wrote without reading them back is what SQLite stores and a
// read gives: every value bound to every kind of column, and every literal default, where the
// read-back is known, equals the value and type the row read gives; where it is not, it says so.
TEST(StoredForm, WrittenValuesAndDefaultsAreWhatAReadGives) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    QFile(path).open(QIODevice::WriteOnly);
    db::Connection conn(path);
    ASSERT_TRUE(conn.open());
    const QStringList types = {QStringLiteral("integer"),  QStringLiteral("real"),
                               QStringLiteral("text(10)"), QStringLiteral("numeric"),
                               QStringLiteral(""),         QStringLiteral("varchar(8)"),
                               QStringLiteral("double"),   QStringLiteral("int")};
    QStringList columns;
    for (qsizetype i = 0; i < types.size(); ++i)
        columns << QStringLiteral("c%1 %2").arg(i).arg(types[i]);
    conn.execute(QStringLiteral("create table t (%1)").arg(columns.join(u',')));
    const QVariantList values = {qlonglong(5),
                                 2.5,
                                 3.0,
                                 -0.0,
                                 1e20,
                                 true,
                                 QStringLiteral("x"),
                                 QStringLiteral("12"),
                                 QString(),
                                 QVariant(),
                                 QVariant(QDate(2026, 1, 5))};
    int known = 0;
    for (const QVariant& v : values) {
        conn.execute(QStringLiteral("delete from t"));
        conn.execute(QStringLiteral("insert into t values (?,?,?,?,?,?,?,?)"),
                     QVariantList(types.size(), v));
        const QVariantList read = conn.row(QStringLiteral("select * from t"));
        ASSERT_EQ(read.size(), types.size());
        for (qsizetype i = 0; i < types.size(); ++i) {
            const QVariant back = db::readBack(v, db::affinityOf(types[i]));
            if (!back.isValid())
                continue;
            ++known;
            EXPECT_EQ(described(back).toStdString(), described(read[i]).toStdString())
                << described(v).toStdString() << " into " << types[i].toStdString();
            EXPECT_EQ(back.typeId(), read[i].typeId())
                << described(v).toStdString() << " into " << types[i].toStdString();
        }
    }
    // Numbers and texts into the columns that keep them as they are, at least.
    EXPECT_GE(known, 50);

    // Each default with the column type it is given to.
    const QList<QPair<QString, QString>> defaults = {
        {QStringLiteral("0"), QStringLiteral("integer")},
        {QStringLiteral("0"), QStringLiteral("real")},
        {QStringLiteral("0.0"), QStringLiteral("integer")},
        {QStringLiteral("''"), QStringLiteral("text")},
        {QStringLiteral("'a''b'"), QStringLiteral("text(5)")},
        {QStringLiteral("null"), QStringLiteral("real")},
        {QStringLiteral("(1)"), QStringLiteral("real")},
        {QStringLiteral("-2"), QStringLiteral("text")},
        {QStringLiteral("1e3"), QStringLiteral("numeric")},
        {QStringLiteral("'5'"), QStringLiteral("real")},
        {QStringLiteral("current_date"), QStringLiteral("text")}};
    QList<db::Connection::ColumnInfo> info;
    QStringList defaulted;
    for (qsizetype i = 0; i < defaults.size(); ++i) {
        const auto& [sql, type] = defaults[i];
        info << db::Connection::ColumnInfo{QStringLiteral("d%1").arg(i), type, sql};
        defaulted << QStringLiteral("d%1 %2 default %3").arg(i).arg(type, sql);
    }
    info << db::Connection::ColumnInfo{QStringLiteral("t"), QStringLiteral("text"), {}};
    defaulted << QStringLiteral("t text");
    conn.execute(QStringLiteral("create table d (%1)").arg(defaulted.join(u',')));
    conn.execute(QStringLiteral("insert into d default values"));
    const QVariantList read = conn.row(QStringLiteral("select * from d"));
    const QVariantList given = db::columnDefaults(info);
    ASSERT_EQ(given.size(), read.size());
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (given[i].isValid()) {
            EXPECT_EQ(described(given[i]).toStdString(), described(read[i]).toStdString())
                << info[i].defaultSql.toStdString();
        }
    }
    // Followed: the literals given to columns that keep them as they are; not followed (the row
    // is read then): a text into a real column, an expression.
    EXPECT_EQ(
        std::count_if(given.begin(), given.end(), [](const QVariant& v) { return v.isValid(); }),
        given.size() - 2);
    EXPECT_FALSE(given[9].isValid());
    EXPECT_FALSE(given[10].isValid());
}

}  // namespace
