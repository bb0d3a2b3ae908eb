/*
 * Tests NextCode, which proposes the next code after the numeric largest of existing codes, and
 * FindCondition, which collects search fields into a db::Condition made of SQL text and bound
 * values. The second FindCondition test runs those conditions against a small table in a temporary
 * database file. It shows that quotes, wildcards and injected SQL in a value are matched as plain
 * text.
 */
#include "base/FindCondition.h"
#include "base/NextCode.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

// The digit run keeps its width and prefix and widens only on overflow ("A9" gives "A10", "0009"
// gives "0010"). A code whose digits are not at its end, or are too long to parse, is skipped, but
// the other codes still count.
TEST(NextCode, ProposesTheNumericMaximumPlusOne) {
    struct Case {
        QStringList codes;
        const char* want;
    };
    const Case cases[] = {
        {{QStringLiteral("SP0099")}, "SP0100"},
        {{QStringLiteral("A9")}, "A10"},
        {{QStringLiteral("999")}, "1000"},
        {{QStringLiteral("0009")}, "0010"},
        {{QStringLiteral("B12C")}, ""},
        {{QStringLiteral("X")}, ""},
        {{}, ""},
        // Text order would take 9 and propose 10 again.
        {{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")},
         "11"},
        {{QStringLiteral("SP0099"), QStringLiteral("B12C")}, "SP0100"},
        {{QStringLiteral("99999999999999999999")}, ""},  // too long for a number
        {{QStringLiteral("99999999999999999999"), QStringLiteral("G07")}, "G08"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCode(c.codes), QString::fromUtf8(c.want)) << c.codes.join(u',').toStdString();
}

TEST(FindCondition, ItemsByKindAndOrder) {
    FindCondition f;
    // add returns true only when it stores an item, so the duplicate and empty-value calls below
    // return false and leave four items.
    EXPECT_TRUE(f.add(QStringLiteral("Id"), QStringLiteral("编号"), QStringLiteral("Edit"),
                      QStringLiteral("01")));
    EXPECT_TRUE(f.add(QStringLiteral("Unit"), QStringLiteral("单位"), QStringLiteral("Edit"),
                      QStringLiteral("箱")));
    EXPECT_FALSE(f.add(QStringLiteral("Unit"), QStringLiteral("单位"), QStringLiteral("Edit"),
                       QStringLiteral("个")));  // the first value stays
    EXPECT_FALSE(f.add(QStringLiteral("Factory"), QStringLiteral("产地"), QStringLiteral("Edit"),
                       QString()));  // empty: nothing added
    EXPECT_TRUE(f.add(QStringLiteral("Name"), QStringLiteral("名称"), QStringLiteral("ComboBox"),
                      QStringLiteral("苹果")));
    // The fifth argument is a key, and the condition matches it as a prefix ("0102%") rather than
    // using the shown text.
    EXPECT_TRUE(f.add(QStringLiteral("SortCode"), QStringLiteral("类别"),
                      QStringLiteral("SpeedEdit"), QStringLiteral("水果"), QStringLiteral("0102")));
    ASSERT_EQ(f.items().size(), 4);
    EXPECT_EQ(f.items()[1].columnsValue, QStringLiteral("箱"));
    const db::Condition c = f.condition();
    // Values come in the order of adding: Id as Edit is wrapped for a contains match, Unit as Edit
    // is compared with =, and ComboBox is also a contains match.
    EXPECT_EQ(c.values(), (QVariantList{QStringLiteral("%01%"), QStringLiteral("箱"),
                                        QStringLiteral("%苹果%"), QStringLiteral("0102%")}));
    EXPECT_TRUE(c.sql().contains(QStringLiteral("Id like (? || '')")));
    EXPECT_TRUE(c.sql().contains(QStringLiteral("Unit = ?")));
    f.reset();
    EXPECT_TRUE(f.condition().isEmpty());
}

TEST(FindCondition, ValuesAreHarmlessOnARealTable) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/t.db");
    // Opening for writing creates the empty file at the path before the connection opens it.
    QFile(path).open(QIODevice::WriteOnly);
    db::Connection conn(path);
    ASSERT_TRUE(conn.open());
    conn.execScript(QStringLiteral(
        "create table Goods (Id text, Name text, SortCode text);"
        "insert into Goods values ('01', 'O''Neil 50%', '0102'), ('02', 'Apple_1', '010201'),"
        "('03', 'Pear', '0103'), ('04', 'Plum', '01');"));
    // Appends the condition's where clause to a count and binds its values, so an empty condition
    // counts the whole table.
    auto count = [&](const FindCondition& f) {
        const db::Condition c = f.condition();
        return conn
            .scalar(QStringLiteral("select count(*) from Goods") + c.whereClause(), c.values())
            .toInt();
    };
    struct Case {
        const char* column;
        const char* kind;
        const char* value;
        const char* key;
        int want;
    };
    const Case cases[] = {
        {"Name", "ComboBox", "'", "", 1},
        {"Name", "ComboBox", "%", "", 1},
        {"Name", "ComboBox", "e_", "", 1},
        {"Name", "Edit", "Pear", "", 1},
        {"Name", "Edit", "pear' or '1'='1", "", 0},
        {"SortCode", "SpeedEdit", "水果", "0102", 2},  // the category and its sub-categories
        {"SortCode", "SpeedEdit", "全部", "01", 4},
    };
    for (const Case& c : cases) {
        FindCondition f;
        f.add(QString::fromUtf8(c.column), {}, QString::fromUtf8(c.kind),
              QString::fromUtf8(c.value), QString::fromUtf8(c.key));
        EXPECT_EQ(count(f), c.want) << c.value;
    }
    EXPECT_EQ(count(FindCondition()), 4);
}
