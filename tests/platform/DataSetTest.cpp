#include "platform/data/DataSet.h"
#include "platform/data/DataSetFetch.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/LargePieces.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {
void fill(data::DataSet& ds) {
    ds.setFields({{QStringLiteral("Code"), QStringLiteral("编号")},
                  {QStringLiteral("Name"), QStringLiteral("名称")},
                  {QStringLiteral("Price"), QStringLiteral("单价"), QMetaType::Double,
                   QStringLiteral("0.00")}});
    ds.open();
    const QList<QVariantList> rows = {{QStringLiteral("A01"), QStringLiteral("苹果"), 2.5},
                                      {QStringLiteral("b02"), QStringLiteral("Banana"), 3.125},
                                      {QStringLiteral("C03"), QStringLiteral("橙子"), 4.0}};
    for (const QVariantList& r : rows) {
        ds.append();
        for (int i = 0; i < r.size(); ++i)
            ds.setValue(i, r[i]);
        ASSERT_TRUE(ds.post());
    }
    ds.first();
}
}  // namespace

TEST(DataSet, StatesPostAndCancel) {
    data::DataSet ds;
    fill(ds);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);

    ds.edit();
    ds.setValue(QStringLiteral("name"), QStringLiteral("青苹果"));
    EXPECT_EQ(ds.state(), data::DataSetState::Edit);
    EXPECT_TRUE(ds.modified());
    ds.cancel();
    EXPECT_EQ(ds.text(QStringLiteral("Name")), QStringLiteral("苹果"));
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);

    // A cell changed twice and another once: their old values are those before the edit, the
    // others' their own, and a cancel puts both back.
    const QVariant price = ds.value(QStringLiteral("Price"));
    ds.edit();
    ds.setValue(QStringLiteral("Name"), QStringLiteral("青苹果"));
    ds.setValue(QStringLiteral("Name"), QStringLiteral("红苹果"));
    ds.setValue(QStringLiteral("Price"), 7.5);
    EXPECT_EQ(ds.oldValue(QStringLiteral("Name")).toString(), QStringLiteral("苹果"));
    EXPECT_EQ(ds.oldValue(QStringLiteral("Price")), price);
    EXPECT_EQ(ds.oldValue(QStringLiteral("Code")), ds.value(QStringLiteral("Code")));
    ds.cancel();
    EXPECT_EQ(ds.text(QStringLiteral("Name")), QStringLiteral("苹果"));
    EXPECT_EQ(ds.value(QStringLiteral("Price")), price);

    ds.insert();
    EXPECT_EQ(ds.recordCount(), 4);
    EXPECT_EQ(ds.state(), data::DataSetState::Insert);
    ds.cancel();
    EXPECT_EQ(ds.recordCount(), 3);

    // Moving away posts a pending edit.
    ds.setValue(QStringLiteral("Price"), QStringLiteral("9"));
    ds.next();
    EXPECT_EQ(ds.state(), data::DataSetState::Browse);
    EXPECT_DOUBLE_EQ(ds.valueAt(0, QStringLiteral("Price")).toDouble(), 9.0);
}

TEST(DataSet, GuardsCancelQuietly) {
    data::DataSet ds;
    fill(ds);
    ds.beforePost = [](data::DataSet& d) { return !d.text(QStringLiteral("Code")).isEmpty(); };
    ds.beforeDelete = [](data::DataSet& d) { return d.currentRow() != 0; };
    ds.append();
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(ds.state(), data::DataSetState::Insert);
    ds.cancel();
    ds.first();
    EXPECT_FALSE(ds.remove());
    EXPECT_EQ(ds.recordCount(), 3);
    ds.last();
    EXPECT_TRUE(ds.remove());
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.currentRow(), 1);
}

TEST(DataSet, NavigationBookmarksAndLocate) {
    data::DataSet ds;
    fill(ds);
    EXPECT_TRUE(ds.bof());
    ds.last();
    EXPECT_TRUE(ds.eof());
    ds.next();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.currentRow(), 2);
    ds.moveTo(1);
    const auto mark = ds.bookmark();
    ds.first();
    ds.insert();  // rows shift; the bookmark follows its row
    ds.setValue(QStringLiteral("Code"), QStringLiteral("Z"));
    ds.post();
    ASSERT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.text(QStringLiteral("Code")), QStringLiteral("b02"));

    struct Case {
        const char* fields;
        QVariantList values;
        data::LocateOptions opts;
        const char* wantCode;  // null: not found
    };
    const Case cases[] = {
        {"Code", {QStringLiteral("B02")}, {}, "b02"},
        {"Code", {QStringLiteral("B02")}, {false, false}, nullptr},
        {"Name", {QStringLiteral("ban")}, {true, true}, "b02"},
        {"Name", {QStringLiteral("ban")}, {true, false}, nullptr},
        {"Code;Price", {QStringLiteral("c03"), 4}, {}, "C03"},
        {"Missing", {1}, {}, nullptr},
    };
    for (const Case& c : cases) {
        ds.first();
        const bool found = ds.locate(QString::fromUtf8(c.fields), c.values, c.opts);
        EXPECT_EQ(found, c.wantCode != nullptr) << c.fields;
        if (c.wantCode && found) {
            EXPECT_EQ(ds.text(QStringLiteral("Code")), QString::fromUtf8(c.wantCode));
        }
    }
}

TEST(DataSet, DisabledControlsSendOneResetAtTheEnd) {
    data::DataSet ds;
    fill(ds);
    QSignalSpy changed(&ds, &data::DataSet::valueChanged);
    QSignalSpy reset(&ds, &data::DataSet::rowsReset);
    ds.disableControls();
    for (int i = 0; i < 3; ++i) {
        ds.moveTo(i);
        ds.setValue(QStringLiteral("Price"), i);
    }
    EXPECT_EQ(changed.count(), 0);
    ds.enableControls();
    EXPECT_EQ(reset.count(), 1);
}

TEST(DataSetModel, ShowsFormatsAndWritesThroughTheDataSet) {
    data::DataSet ds;
    fill(ds);
    data::DataSetModel model(&ds);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QStringLiteral("3.12"));  // ties to even
    ds.field(1).visible = false;
    model.refreshColumns();
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_TRUE(model.setData(model.index(2, 1), 7.5));
    EXPECT_EQ(ds.currentRow(), 2);
    EXPECT_DOUBLE_EQ(ds.number(QStringLiteral("Price")), 7.5);
    ds.append();
    EXPECT_EQ(model.rowCount(), 4);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(DataSet, SortKeepsTheCurrentRow) {
    data::DataSet ds;
    fill(ds);
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("a00"));
    ds.post();
    ds.locate(QStringLiteral("Code"), {QStringLiteral("b02")});
    ASSERT_TRUE(ds.sort(QStringLiteral("Code")));
    QStringList codes;
    for (int r = 0; r < ds.recordCount(); ++r)
        codes << ds.valueAt(r, QStringLiteral("Code")).toString();
    EXPECT_EQ(codes, (QStringList{QStringLiteral("a00"), QStringLiteral("A01"),
                                  QStringLiteral("b02"), QStringLiteral("C03")}));
    EXPECT_EQ(ds.text(QStringLiteral("Code")), QStringLiteral("b02"));
    ASSERT_TRUE(ds.sort(QStringLiteral("Price"), Qt::DescendingOrder));
    EXPECT_DOUBLE_EQ(ds.valueAt(0, QStringLiteral("Price")).toDouble(), 4.0);
    EXPECT_TRUE(ds.valueAt(3, QStringLiteral("Price")).isNull());  // empty values sort first
    EXPECT_FALSE(ds.sort(QStringLiteral("Missing")));
}

// A title click orders texts as a case-insensitive comparison of the texts does (letters of
// every script, characters above U+FFFF, values that are no text by their text) and numbers by
// value, empty values first, rows of equal values in the order they had, either way round.
TEST(DataSet, SortOrdersAsTheCaseInsensitiveComparisonAndByValue) {
    const QStringList pool = {
        QStringLiteral("a"),          QStringLiteral("A"),          QStringLiteral("b"),
        QStringLiteral("Z"),          QStringLiteral("_"),          QStringLiteral("商品"),
        QStringLiteral("商"),         QStringLiteral("Ａ"),         QStringLiteral("ａ"),
        QStringLiteral("Σ"),          QStringLiteral("ς"),          QStringLiteral("σ"),
        QStringLiteral("Ä"),          QStringLiteral("ß"),          QStringLiteral("ẞ"),
        QStringLiteral("K"),          QStringLiteral("k"),          QStringLiteral("\U00010400"),
        QStringLiteral("\U00010428"), QStringLiteral("\U0001F600"), QStringLiteral("\uFFFD"),
        QStringLiteral("\uE000"),     QStringLiteral("9"),          QStringLiteral(" "),
    };
    data::DataSet ds;
    ds.setFields({{QStringLiteral("Id"), QStringLiteral("行"), QMetaType::Int},
                  {QStringLiteral("Name"), QStringLiteral("名称")},
                  {QStringLiteral("Sums"), QStringLiteral("金额"), QMetaType::Double}});
    ds.open();
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    QList<QVariant> names, sums;
    for (int r = 0; r < 600; ++r) {
        QString text;
        for (int k = pick(4); k >= 0; --k)
            text += pool[pick(int(pool.size()))];
        // Some empty values, some numbers in the text field.
        const int kind = pick(10);
        const QVariant name = kind == 0 ? QVariant() : kind == 1 ? QVariant(pick(30)) : text;
        const QVariant sum = kind == 2 ? QVariant() : QVariant(double(pick(40)) / 4 - 3);
        names << name;
        sums << sum;
        ds.append();
        ds.setValue(0, r);
        ds.setValue(1, name);
        ds.setValue(2, sum);
        ASSERT_TRUE(ds.post());
    }
    const auto shown = [&] {
        QList<int> ids;
        for (int r = 0; r < ds.recordCount(); ++r)
            ids << ds.valueAt(r, QStringLiteral("Id")).toInt();
        return ids;
    };
    // Each sort starts from the order the one before left.
    for (const char* field : {"Name", "Sums", "Name", "Sums"})
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const bool text = qstrcmp(field, "Name") == 0;
            const QList<QVariant>& values = text ? names : sums;
            const auto less = [&](int a, int b) {
                const bool na = values[a].isNull(), nb = values[b].isNull();
                if (na || nb)
                    return na && !nb;
                if (!text)
                    return values[a].toDouble() < values[b].toDouble();
                return values[a].toString().compare(values[b].toString(), Qt::CaseInsensitive) < 0;
            };
            QList<int> expected = shown();
            if (order == Qt::AscendingOrder)
                std::stable_sort(expected.begin(), expected.end(), less);
            else
                std::stable_sort(expected.begin(), expected.end(),
                                 [&](int a, int b) { return less(b, a); });
            ASSERT_TRUE(ds.sort(QString::fromLatin1(field), order));
            EXPECT_EQ(shown(), expected)
                << field << (order == Qt::AscendingOrder ? " up" : " down");
        }
}

TEST(DataSet, ListenersOfACancelSeeTheBrowseState) {
    data::DataSet ds;
    fill(ds);
    int posted = 0;
    QObject::connect(&ds, &data::DataSet::afterPost, [&] { ++posted; });
    QObject::connect(&ds, &data::DataSet::rowRemoved, [&](int) {
        EXPECT_EQ(ds.state(), data::DataSetState::Browse);
        ds.moveTo(0);  // a grid following the removal
    });
    ds.last();
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("X"));
    ds.cancel();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_FALSE(ds.locate(QStringLiteral("Code"), {QStringLiteral("X")}));
}

namespace {
// A database file with a table of every kind of value SQLite keeps.
class DataSetDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = dir.path() + QStringLiteral("/t.db");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        conn.setPath(path);
        ASSERT_TRUE(conn.open());
        conn.execScript(
            QStringLiteral("create table T (Id integer, Code text, Qty real, "
                           "Memo text, Pic blob)"));
    }
    // n rows: Code repeats every 7 rows, Qty some halves, Memo null every third row.
    void fillRows(int n) {
        conn.execute(
            QStringLiteral("with recursive k(n) as (select 1 union all select n + 1 from k where n "
                           "< ?) insert into T (Id, Code, Qty, Memo) select n, 'G' || (n % 7), "
                           "n * 0.5 + 0.1, iif(n % 3 = 0, null, '备注' || n) from k"),
            {n});
    }

    QTemporaryDir dir;
    db::Connection conn;
};
}  // namespace

TEST_F(DataSetDbTest, ValuesTypesAndNullsAsQtsDriverGivesThem) {
    const QString longText(5000, QChar(u'长'));
    conn.execute(QStringLiteral("insert into T values (?, ?, ?, ?, ?)"),
                 {qlonglong(9007199254740993LL), QStringLiteral("Ab"), 2.675, QString(),
                  QByteArray("\x00\x01z", 3)});
    conn.execute(QStringLiteral("insert into T values (?, ?, ?, ?, ?)"),
                 {QVariant(), QStringLiteral(""), QVariant(), longText, QVariant()});
    // A column of mixed kinds: each cell keeps its own.
    conn.execute(QStringLiteral("insert into T values ('7', 12, 'x', 3.5, 'text')"));
    const QString sql = QStringLiteral("select * from T order by rowid");
    data::DataSet ds;
    ds.load(conn, sql);
    QSqlQuery q(conn.database());
    ASSERT_TRUE(q.exec(sql));
    int row = 0;
    for (; q.next(); ++row) {
        for (int c = 0; c < 5; ++c) {
            const QVariant want = q.value(c);
            const QVariant have = ds.valueAt(row, c);
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << c);
            EXPECT_EQ(have.typeId(), want.typeId());
            EXPECT_EQ(have.isNull(), want.isNull());
            EXPECT_EQ(have, want);
            if (want.typeId() == QMetaType::QString) {
                EXPECT_EQ(have.toString().isNull(), want.toString().isNull());
            }
        }
    }
    EXPECT_EQ(ds.recordCount(), row);
    EXPECT_EQ(ds.field(0).type, QMetaType::LongLong);  // from the first non-null value
    EXPECT_EQ(ds.field(2).type, QMetaType::Double);
    EXPECT_EQ(ds.text(QStringLiteral("Code")), QStringLiteral("Ab"));
}

TEST_F(DataSetDbTest, ValuesSetInMemoryComeBackOfTheirType) {
    data::DataSet ds;
    ds.setFields({{QStringLiteral("Any")}});
    ds.open();
    const QVariantList values = {QVariant(),
                                 QVariant(QMetaType::fromType<double>()),
                                 7,
                                 qlonglong(-3),
                                 true,
                                 2.5,
                                 QStringLiteral("文字"),
                                 QString(),
                                 QStringLiteral(""),
                                 QDate(2026, 1, 5),
                                 QByteArray("b")};
    for (const QVariant& v : values) {
        ds.append();
        ds.setValue(0, v);
        ASSERT_TRUE(ds.post());
    }
    for (int r = 0; r < values.size(); ++r) {
        SCOPED_TRACE(r);
        const QVariant v = ds.valueAt(r, 0);
        EXPECT_EQ(v.typeId(), values[r].typeId());
        EXPECT_EQ(v.isNull(), values[r].isNull());
        EXPECT_EQ(v, values[r]);
    }
    // An edit cancelled gives the old value back, of its type.
    ds.moveTo(2);
    ds.setValue(0, QStringLiteral("x"));
    ds.cancel();
    EXPECT_EQ(ds.value(0), QVariant(7));
}

TEST_F(DataSetDbTest, PartsSumsSortAndLocateOverAllRows) {
    fillRows(10000);
    data::DataSet ds;
    QList<QPair<int, int>> appended;
    QObject::connect(&ds, &data::DataSet::rowsAppended,
                     [&](int first, int last) { appended << qMakePair(first, last); });
    data::DataSetFetch fetch(ds, conn, QStringLiteral("select * from T where Id > ? order by Id"),
                             {0});
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(fetch.fetch(100));
    EXPECT_EQ(ds.recordCount(), 100);
    EXPECT_EQ(ds.currentRow(), 0);
    while (fetch.fetch(3000))
        ;
    EXPECT_TRUE(fetch.atEnd());
    EXPECT_EQ(ds.recordCount(), 10000);
    ASSERT_GE(appended.size(), 4);
    EXPECT_EQ(appended.first(), qMakePair(0, 99));
    EXPECT_EQ(appended.last().second, 9999);

    // Sums in row order equal SQLite's sum, to the last bit.
    const int qty = ds.fieldIndex(QStringLiteral("Qty"));
    EXPECT_EQ(ds.sum(qty), conn.scalar(QStringLiteral("select sum(Qty) from T")).toDouble());
    double parts = ds.sum(qty, 0, 4999);
    parts = ds.sum(qty, 5000, -1, parts);
    EXPECT_EQ(parts, ds.sum(qty));

    ASSERT_TRUE(ds.locate(QStringLiteral("Code;Id"), {QStringLiteral("g4"), 3000}));
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toLongLong(), 3000);
    const auto mark = ds.bookmark();

    ASSERT_TRUE(ds.sort(QStringLiteral("Qty"), Qt::DescendingOrder));
    EXPECT_EQ(ds.valueAt(0, QStringLiteral("Id")).toLongLong(), 10000);
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toLongLong(), 3000);  // still current
    ASSERT_TRUE(ds.sort(QStringLiteral("Memo")));
    EXPECT_TRUE(ds.valueAt(0, QStringLiteral("Memo")).isNull());  // empty values first
    QSqlQuery q(conn.database());
    ASSERT_TRUE(
        q.exec(QStringLiteral("select Memo from T where Memo is not null order by Memo "
                              "collate nocase, Id desc limit 1")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(ds.valueAt(10000 / 3, QStringLiteral("Memo")).toString(), q.value(0).toString());
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.value(QStringLiteral("Id")).toLongLong(), 3000);
    // The sum of all rows adds them in the order they came, whatever the order shown.
    EXPECT_EQ(ds.sum(qty), conn.scalar(QStringLiteral("select sum(Qty) from T")).toDouble());
}

// Rows read by Id and kept in Key's order end in SQLite's order by Key, Id: keys of every kind
// SQLite orders (nulls, numbers, texts by their characters' codes, blobs), in parts of a few rows.
TEST_F(DataSetDbTest, RowsKeptInAFieldsOrderAsTheyComeEndInSqlitesOrder) {
    conn.execScript(QStringLiteral("create table K (Id integer, Key)"));  // no affinity
    const QVariantList keys = {
        QVariant(),
        5,
        -3,
        2.5,
        Q_INT64_C(9007199254740993),
        Q_INT64_C(9007199254740992),
        QStringLiteral(""),
        QStringLiteral("A"),
        QStringLiteral("a"),
        QStringLiteral("B"),
        QStringLiteral("G10"),
        QStringLiteral("G9"),
        QStringLiteral("G1"),
        QStringLiteral("商品"),
        QStringLiteral("\uFFFD"),
        QStringLiteral("\uE000"),
        QString::fromUtf8("\xF0\x9F\x98\x80"),  // above U+FFFF: two UTF-16 units
        QByteArray("\x01", 1),
        QByteArray("\x00\xff", 2),
    };
    db::Transaction t(conn);
    for (int id = 1; id <= 600; ++id)
        conn.execute(QStringLiteral("insert into K (Id, Key) values (?, ?)"),
                     {id, keys[(id * 7919) % keys.size()]});
    t.commit();
    const auto sqlOrder = [&](const QString& where) {
        QList<qint64> ids;
        for (const QVariantList& row : conn.rows(QStringLiteral("select Id from K ") + where +
                                                 QStringLiteral(" order by Key, Id"))
                                           .rows)
            ids << row[0].toLongLong();
        return ids;
    };
    const auto shown = [](const data::DataSet& ds) {
        QList<qint64> ids;
        for (int r = 0; r < ds.recordCount(); ++r)
            ids << ds.valueAt(r, QStringLiteral("Id")).toLongLong();
        return ids;
    };

    data::DataSet ds;
    int moved = 0;
    QObject::connect(&ds, &data::DataSet::rowsMoved, [&] { ++moved; });
    data::DataSetFetch fetch(ds, conn, QStringLiteral("select Id, Key from K order by Id"), {},
                             QStringLiteral("key"));
    ASSERT_TRUE(fetch.fetch(40));
    EXPECT_EQ(shown(ds), sqlOrder(QStringLiteral("where Id <= 40")));
    EXPECT_EQ(ds.currentRow(), 0);
    ds.moveTo(5);
    while (fetch.fetch(37))
        ;
    EXPECT_EQ(shown(ds), sqlOrder({}));
    EXPECT_GE(moved, 16);
    EXPECT_EQ(ds.currentRow(), 5);  // the same place, not the row that stood there
    // The footers' sums are over the rows in the order they came.
    EXPECT_EQ(ds.sum(ds.fieldIndex(QStringLiteral("Id"))), 600 * 601 / 2);
}

// Parts that come wholly after, wholly before or among the rows already held, runs of one value
// that go on from part to part, one value throughout: each ends in SQLite's order.
TEST_F(DataSetDbTest, RowsKeptInOrderWhereverEachPartFallsEndInSqlitesOrder) {
    conn.execScript(QStringLiteral("create table K (Id integer, Key)"));
    const struct {
        const char* keys;  // of each Id
        QString expression;
    } cases[] = {
        {"rising", QStringLiteral("Id / 10")},
        {"falling", QStringLiteral("(1000 - Id) / 10")},
        {"one value", QStringLiteral("'G1'")},
        {"blocks", QStringLiteral("'G' || ((Id / 50) % 3)")},
        {"mixed", QStringLiteral("case Id % 4 when 0 then null when 1 then Id % 7 else "
                                 "'G' || (Id % 5) end")},
    };
    for (const auto& c : cases) {
        conn.execScript(QStringLiteral("delete from K; with recursive n(Id) as (select 1 union "
                                       "all select Id + 1 from n where Id < 500) insert into K "
                                       "select Id, ") +
                        c.expression + QStringLiteral(" from n"));
        QList<qint64> expected;
        for (const QVariantList& row :
             conn.rows(QStringLiteral("select Id from K order by Key, Id")).rows)
            expected << row[0].toLongLong();
        for (const qsizetype part : {1, 7, 64}) {
            data::DataSet ds;
            data::DataSetFetch fetch(ds, conn, QStringLiteral("select Id, Key from K order by Id"),
                                     {}, QStringLiteral("Key"));
            while (fetch.fetch(part))
                ;
            QList<qint64> shown;
            for (int r = 0; r < ds.recordCount(); ++r)
                shown << ds.valueAt(r, QStringLiteral("Id")).toLongLong();
            EXPECT_EQ(shown, expected) << c.keys << ", parts of " << part;
        }
    }
}

// A figure filled in for every row lands on the row it was worked out from, whatever order the
// rows are shown in.
TEST_F(DataSetDbTest, AColumnFilledWhileShownInAnotherOrderTakesEachRowsOwnFigure) {
    fillRows(300);
    data::DataSet ds;
    ds.load(conn, QStringLiteral("select Id, Code, Qty, 0.0 as Twice from T"));
    ds.sort(QStringLiteral("Code"), Qt::DescendingOrder);
    ASSERT_NE(ds.valueAt(0, QStringLiteral("Id")).toInt(), 1);
    const int qty = ds.fieldIndex(QStringLiteral("Qty"));
    ds.fillColumn(ds.fieldIndex(QStringLiteral("Twice")),
                  [&](int r) { return ds.numberAt(r, qty) * 2; });
    for (int r = 0; r < ds.recordCount(); ++r)
        EXPECT_DOUBLE_EQ(ds.valueAt(r, QStringLiteral("Twice")).toDouble(),
                         ds.valueAt(r, QStringLiteral("Id")).toInt() + 0.2)
            << r;
}

TEST_F(DataSetDbTest, RowsAreKeptCompactlyAndGivenBackOnClose) {
    fillRows(100000);
    const int pieces = data::largePiecesHeld();
    data::DataSet ds;
    ds.load(conn, QStringLiteral("select Id, Code, Qty, Memo from T"));
    EXPECT_GT(data::largePiecesHeld(), pieces);
    ASSERT_EQ(ds.recordCount(), 100000);
    // Four cells of nine bytes and the row's place, the repeated codes once, the memos (up to 8
    // characters) each.
    const double perRow = double(ds.memoryUsed()) / ds.recordCount();
    EXPECT_LT(perRow, 4 * 9 + 4 + 2 * 8 + 8);
    EXPECT_EQ(ds.valueAt(99999, QStringLiteral("Memo")).toString(), QStringLiteral("备注100000"));
    ds.moveTo(2);
    const auto mark = ds.bookmark();
    ds.close();
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_LT(ds.memoryUsed(), 1024);
    EXPECT_EQ(data::largePiecesHeld(), pieces);
    // Bookmarks of rows that are gone stay invalid when new rows come.
    ds.load(conn, QStringLiteral("select Id from T where Id <= 3"));
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_FALSE(ds.bookmarkValid(mark));
}

// A month's report has columns left empty or the same on every row: they take no cells until a
// row differs, and every row still gives back its own value, also once one was changed.
TEST_F(DataSetDbTest, AColumnTheSameOnEveryRowTakesNoCellsUntilOneDiffers) {
    fillRows(20000);
    data::DataSet ds;
    ds.load(conn, QStringLiteral("select Id, null as Empty, '个' as Unit, Qty, "
                                 "iif(Id = 15000, 'x', null) as Rare from T order by Id"));
    ASSERT_EQ(ds.recordCount(), 20000);
    // The cells of Id and Qty (8 bytes, one kind throughout), the row's place and the first block
    // of each column (9 bytes a cell, 4096 rows): 31 bytes a row, against 50 when every column
    // kept a cell and a kind for every row.
    const double perRow = double(ds.memoryUsed()) / ds.recordCount();
    EXPECT_LT(perRow, 35);
    const auto expectRow = [&](int r, const QVariant& empty, const QString& unit,
                               const QVariant& rare) {
        SCOPED_TRACE(r);
        EXPECT_EQ(ds.valueAt(r, QStringLiteral("Id")).toInt(), r + 1);
        const QVariant e = ds.valueAt(r, QStringLiteral("Empty"));
        EXPECT_EQ(e.isNull(), empty.isNull());
        EXPECT_EQ(e.typeId(), empty.typeId());
        EXPECT_EQ(e, empty);
        EXPECT_EQ(ds.valueAt(r, QStringLiteral("Unit")).toString(), unit);
        EXPECT_DOUBLE_EQ(ds.valueAt(r, QStringLiteral("Qty")).toDouble(), (r + 1) * 0.5 + 0.1);
        const QVariant x = ds.valueAt(r, QStringLiteral("Rare"));
        EXPECT_EQ(x.isNull(), rare.isNull());
        EXPECT_EQ(x.toString(), rare.toString());
    };
    const QVariant nullText(QMetaType::fromType<QString>());
    for (int r : {0, 4095, 4096, 8191, 14998, 14999, 15000, 19999})
        expectRow(r, nullText, QStringLiteral("个"), r == 14999 ? QVariant("x") : nullText);
    // Changed on one row of a block that held one value: that row alone, of another kind too.
    for (const auto& [row, empty] : {std::pair{5000, QVariant(2.5)}, {12000, QVariant(7)}}) {
        ds.moveTo(row);
        ds.setValue(QStringLiteral("Empty"), empty);
        ds.setValue(QStringLiteral("Unit"), QStringLiteral("箱"));
        ds.post();
    }
    expectRow(5000, 2.5, QStringLiteral("箱"), nullText);
    expectRow(12000, 7, QStringLiteral("箱"), nullText);
    for (int r : {4999, 5001, 8191, 11999, 12001})
        expectRow(r, nullText, QStringLiteral("个"), nullText);
    // Rows appended after the change take their own values.
    ds.append();
    ds.setValue(QStringLiteral("Id"), 20001);
    ds.setValue(QStringLiteral("Qty"), 20001 * 0.5 + 0.1);
    ds.setValue(QStringLiteral("Unit"), QStringLiteral("个"));
    ds.post();
    expectRow(20000, QVariant(), QStringLiteral("个"), QVariant());
}

// A bill's few lines are read back after every save: a few rows take a few kilobytes, not the
// blocks and text pages a large report grows into.
TEST_F(DataSetDbTest, AFewRowsTakeAFewKilobytes) {
    fillRows(3);
    data::DataSet ds;
    ds.load(conn, QStringLiteral("select Id, Code, Qty, Memo, Code || Memo as Both, Pic from T"));
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_LT(ds.memoryUsed(), 8 * 1024);
    EXPECT_EQ(ds.valueAt(1, QStringLiteral("Both")).toString(), QStringLiteral("G2备注2"));
    // Loaded again into the room the last rows left, the texts are the new ones.
    const qsizetype used = ds.memoryUsed();
    ds.load(conn, QStringLiteral("select Id, Memo as Code, Qty, Code as Memo, Memo || Code as "
                                 "Both, Pic from T where Id >= 2"));
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_LE(ds.memoryUsed(), used);
    EXPECT_EQ(ds.valueAt(0, QStringLiteral("Code")).toString(), QStringLiteral("备注2"));
    EXPECT_EQ(ds.valueAt(0, QStringLiteral("Memo")).toString(), QStringLiteral("G2"));
    EXPECT_EQ(ds.valueAt(0, QStringLiteral("Both")).toString(), QStringLiteral("备注2G2"));
    EXPECT_TRUE(ds.valueAt(1, QStringLiteral("Both")).isNull());
    EXPECT_EQ(ds.valueAt(1, QStringLiteral("Memo")).toString(), QStringLiteral("G3"));
    // Rows appended one by one grow the cells and texts past their first sizes unchanged.
    const int base = ds.recordCount();
    for (int i = 0; i < 5000; ++i) {
        ds.append();
        ds.setValue(QStringLiteral("Id"), i);
        ds.setValue(QStringLiteral("Memo"), QString(i % 300, QChar(u'a' + i % 26)));
        ds.post();
    }
    for (int i = 0; i < 5000; i += 7) {
        EXPECT_EQ(ds.valueAt(base + i, QStringLiteral("Id")).toInt(), i);
        EXPECT_EQ(ds.valueAt(base + i, QStringLiteral("Memo")).toString(),
                  QString(i % 300, QChar(u'a' + i % 26)));
    }
}

// A figure shows at its field's number format whether the format came before the first rows (the
// list was empty) or after, and whether SQLite gave the figure as a whole number; text, a text
// format and no format show as they are.
TEST_F(DataSetDbTest, NumberFormatsShowFiguresWhenTheyWereSet) {
    struct Case {
        const char* value;  // SQL expression of the one cell
        const char* format;
        bool formatOnEmptyList;  // set after an empty load, before the rows come
        const char* shown;
    };
    const Case cases[] = {
        {"2.5", "0.00", true, "2.50"},
        {"2.5", "0.00", false, "2.50"},
        {"7", "0.00", false, "7.00"},
        {"12345", "#,##0.00", true, "12,345.00"},
        {"3", "0.##", true, "3"},
        {"'G1'", "0.00", true, "G1"},
        {"2.5", "@", true, "2.5"},
        {"7", "", true, "7"},
        {"'2026-12-13'", "", true, "2026-12-13"},
        {"null", "0.00", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with '" << c.format << "'");
        const QString sql =
            QStringLiteral("select %1 as V from (select 1) where ?").arg(QLatin1String(c.value));
        data::DataSet ds;
        data::DataSetModel model(&ds);
        if (c.formatOnEmptyList) {
            ds.load(conn, sql, {0});
            ds.findField(QStringLiteral("V"))->displayFormat = QLatin1String(c.format);
            ds.load(conn, sql, {1});
        } else {
            ds.load(conn, sql, {1});
            ds.findField(QStringLiteral("V"))->displayFormat = QLatin1String(c.format);
        }
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.data(model.index(0, 0)).toString(), QLatin1String(c.shown));
    }
}

// Blocks of rows cut from shared pieces: each aligned and apart from the others, the pieces given
// back with the last block cut from them.
TEST(LargePieces, BlocksStandApartAndTheirPiecesGoBackWithTheLastOfThem) {
    const int before = data::largePiecesHeld();
    {
        constexpr size_t kBytes = 4096 * 9;
        std::vector<data::LargeBlock> blocks;
        for (size_t i = 0; i < 2 * data::kLargePieceBytes / kBytes; ++i) {
            blocks.push_back(data::takeLargeBlock(kBytes));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().at) % 64, 0u);
            std::memset(blocks.back().at, int(i % 251), kBytes);
        }
        EXPECT_GE(data::largePiecesHeld(), before + 2);
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
            EXPECT_EQ(bytes[0], i % 251) << i;
            EXPECT_EQ(bytes[kBytes - 1], i % 251) << i;
        }
        EXPECT_THROW(data::takeLargeBlock(data::kLargePieceBytes + 1), std::bad_alloc);
    }
    EXPECT_EQ(data::largePiecesHeld(), before);
}
