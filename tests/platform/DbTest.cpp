#include "platform/data/DataSet.h"
#include "platform/db/Condition.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCheck.h"
#include "platform/db/Record.h"
#include "platform/db/SavedQueries.h"
#include "platform/db/SqlFunctions.h"
#include "platform/db/StoredSelect.h"
#include "platform/db/Transaction.h"
#include "tests/platform/FreshDb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <atomic>
#include <string_view>
#include <thread>

namespace {
// A fresh database file with one table.
class DbFixture : public FreshDbTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openFresh());
        conn.execScript(QStringLiteral(
            "create table Goods (Code text collate nocase primary key, Name text, Price real);"));
    }
    int count() { return conn.scalar(QStringLiteral("select count(*) from Goods")).toInt(); }
};
}  // namespace

TEST_F(DbFixture, BoundValuesAreNeverSql) {
    const QString hostile = QStringLiteral("x'); drop table Goods; --");
    conn.exec(QStringLiteral("insert into Goods values (?, ?, ?)"), {hostile, hostile, 1.5});
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(
        conn.scalar(QStringLiteral("select Name from Goods where Code = ?"), {hostile}).toString(),
        hostile);
    QVariantMap named{{QStringLiteral("code"), QStringLiteral("A1")},
                      {QStringLiteral("price"), 2.0}};
    conn.exec(QStringLiteral("insert into Goods (Code, Price) values (:code, :price)"), named);
    EXPECT_EQ(count(), 2);
}

TEST_F(DbFixture, ErrorsThrowWithTheDatabaseText) {
    EXPECT_THROW(conn.exec(QStringLiteral("select * from Missing")), db::DbError);
    conn.exec(QStringLiteral("insert into Goods (Code) values ('a')"));
    try {
        conn.exec(QStringLiteral("insert into Goods (Code) values ('A')"));  // nocase key
        FAIL() << "duplicate key accepted";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE")));
    }
}

TEST_F(DbFixture, ErrorMessagesSayTheCauseNotTheStatement) {
    struct Case {
        const char* sql;
        const char* plain;
    };
    conn.exec(QStringLiteral("insert into Goods (Code) values ('a')"));
    const Case cases[] = {
        {"select Secret from Goods where Code = 'x'", "数据库操作失败: no such column: Secret"},
        {"insert into Goods (Code) values ('A')", "数据不符合要求(重复或缺少必填内容)"},
    };
    for (const Case& c : cases) {
        try {
            conn.exec(QString::fromUtf8(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.plain)))
                << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("where Code"))) << c.sql;
            EXPECT_FALSE(e.message().contains(QStringLiteral("values ("))) << c.sql;
        }
    }
}

TEST_F(DbFixture, OpenRefusesMissingAndForeignFiles) {
    db::Connection missing(dir.path() + QStringLiteral("/none.db"));
    QString err;
    EXPECT_FALSE(missing.open(&err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.db")));
    const QString junk = dir.path() + QStringLiteral("/junk.db");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    db::Connection foreign(junk);
    EXPECT_FALSE(foreign.open(&err));
}

TEST_F(DbFixture, TransactionRollsBackUnlessCommitted) {
    {
        db::Transaction t(conn);
        conn.exec(QStringLiteral("insert into Goods (Code) values ('a')"));
    }
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(conn.inTransaction());
    {
        db::Transaction t(conn);
        conn.exec(QStringLiteral("insert into Goods (Code) values ('a')"));
        {
            db::Transaction inner(conn);  // a savepoint
            conn.exec(QStringLiteral("insert into Goods (Code) values ('b')"));
        }
        {
            db::Transaction inner(conn);
            conn.exec(QStringLiteral("insert into Goods (Code) values ('c')"));
            inner.commit();
        }
        t.commit();
    }
    EXPECT_EQ(count(), 2);
    try {
        db::Transaction t(conn);
        conn.exec(QStringLiteral("insert into Goods (Code) values ('d')"));
        conn.exec(QStringLiteral("insert into Goods (Code) values ('A')"));  // fails midway
        t.commit();
    } catch (const db::DbError&) {
    }
    EXPECT_EQ(count(), 2);
}

namespace {
// A second program reading the same file: holds a read transaction until released.
class Reader {
public:
    explicit Reader(const QString& path) {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(m_db, "begin; select count(*) from Goods;", nullptr, nullptr, nullptr);
        // The select alone takes no lock once finished; keep a statement stepping.
        sqlite3_prepare_v2(m_db, "select * from sqlite_master", -1, &m_stmt, nullptr);
        sqlite3_step(m_stmt);
    }
    void release() {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr);
    }
    ~Reader() {
        release();
        sqlite3_close(m_db);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

void saveOne(const db::Connection& conn, const QString& code) {
    db::Transaction t(conn);
    conn.exec(QStringLiteral("insert into Goods (Code) values (?)"), {code});
    t.commit();
}
}  // namespace

TEST_F(DbFixture, FailedCommitRollsBackAndLeavesTheConnectionClean) {
    conn.setBusyTimeout(50);
    {
        Reader reader(path);
        try {
            saveOne(conn, QStringLiteral("a"));
            FAIL() << "a commit blocked by a reader reported success";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("数据未能保存")));
            EXPECT_FALSE(e.message().contains(QStringLiteral("insert")));
        }
        EXPECT_FALSE(conn.inTransaction());
        EXPECT_EQ(count(), 0);
    }
    // The next save is a real transaction of its own and survives closing the file.
    saveOne(conn, QStringLiteral("b"));
    EXPECT_FALSE(conn.inTransaction());
    conn.close();
    ASSERT_TRUE(conn.open());
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(conn.scalar(QStringLiteral("select Code from Goods")).toString(),
              QStringLiteral("b"));
}

TEST_F(DbFixture, AShortReaderDoesNotFailASave) {
    auto reader = std::make_unique<Reader>(path);
    std::atomic<bool> saveWaited{false};
    std::atomic<bool> saveEnded{false};
    // The reader ends its read once the save is seen waiting for it: the save's commit then
    // holds the pending lock, which turns a new reader away.
    std::thread release([&] {
        sqlite3* probe = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &probe, SQLITE_OPEN_READONLY, nullptr);
        while (!saveEnded) {
            if (sqlite3_exec(probe, "select count(*) from Goods", nullptr, nullptr, nullptr) ==
                SQLITE_BUSY) {
                saveWaited = true;
                break;
            }
            std::this_thread::yield();
        }
        sqlite3_close(probe);
        reader->release();
    });
    EXPECT_NO_THROW(saveOne(conn, QStringLiteral("a")));
    saveEnded = true;
    release.join();
    EXPECT_TRUE(saveWaited);
    EXPECT_EQ(count(), 1);
}

// A save whose own work ran past the set's wait, meeting another program's short read at its
// commit, waits for it as any save would: the wait counts from the commit's, not the save's, start.
TEST_F(DbFixture, ASaveLongerThanTheWaitIsDonePastAShortReaderAtItsCommit) {
    conn.setBusyTimeout(1000);
    qint64 now = 1000000;
    std::unique_ptr<Reader> reader;
    int waits = 0;
    // The clock is read once per wait; the reader ends its read at the third.
    db::Connection::setWaitClock([&] {
        if (reader && ++waits == 3)
            reader->release();
        return now += reader ? 10 : 0;
    });
    std::vector<int> notices;
    db::Connection::setBusyNotice([&](int waited) {
        notices.push_back(waited);
        return true;
    });
    try {
        db::Transaction t(conn);
        conn.exec(QStringLiteral("insert into Goods (Code) values ('a')"));
        now += 45000;  // the save's own work
        reader = std::make_unique<Reader>(path);
        t.commit();
    } catch (const db::DbError& e) {
        ADD_FAILURE() << "refused: " << e.message().toStdString();
    }
    db::Connection::setWaitClock({});
    db::Connection::setBusyNotice({});
    EXPECT_GE(waits, 3);
    EXPECT_TRUE(notices.empty()) << "a notice of " << notices.front() << " ms";
    EXPECT_EQ(count(), 1);
}

TEST_F(DbFixture, TextWithHalfASurrogatePairIsRefusedNotChanged) {
    const QString lone = QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B");
    const QString reversed = QString(QChar(0xDC00)) + QChar(0xD800);
    const QString insert = QStringLiteral("insert into Goods (Code, Name) values (?, ?)");
    for (const QString& bad : {lone, reversed, QString(QChar(0xDFFF)), QString(QChar(0xD800))}) {
        EXPECT_THROW(conn.exec(insert, {bad, QStringLiteral("n")}), db::DbError);
        // The statement run straight through SQLite refuses it too, before binding anything.
        EXPECT_THROW(conn.execute(insert, {QStringLiteral("ok"), bad}), db::DbError);
    }
    EXPECT_THROW(conn.exec(QStringLiteral("insert into Goods (Code) values (:c)"),
                           QVariantMap{{QStringLiteral("c"), lone}}),
                 db::DbError);
    EXPECT_EQ(count(), 0);
    // Whole pairs are fine, beside characters of one, two and three bytes, either way.
    const QString pair = QStringLiteral("😀𠀀");
    const QString mixed = QStringLiteral("a") + QChar(0xE9) + QStringLiteral("钢😀") + QChar(0xFFFD);
    conn.exec(insert, {pair, mixed});
    conn.execute(insert, {mixed, pair});
    const db::Connection::Rows rows =
        conn.rows(QStringLiteral("select Code, Name from Goods order by rowid"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0], (QVariantList{pair, mixed}));
    EXPECT_EQ(rows.rows[1], (QVariantList{mixed, pair}));
}

TEST_F(DbFixture, ADatabaseCheckTellsDamagedForeignAndBusyFilesApart) {
    EXPECT_TRUE(db::databaseProblem(path, {QStringLiteral("goods")}).isEmpty());
    EXPECT_TRUE(db::databaseProblem(path, {QStringLiteral("Bills")}, db::CheckDepth::Full)
                    .contains(QStringLiteral("缺少数据表 Bills")));
    EXPECT_EQ(db::databaseProblem(dir.path() + QStringLiteral("/none.db"), {}),
              QStringLiteral("文件不存在"));
    const QString text = dir.path() + QStringLiteral("/text.db");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(db::databaseProblem(text, {}), QStringLiteral("不是数据库文件或文件已损坏"));
    // Held by another program for longer than the wait: busy, not damaged.
    conn.exec(QStringLiteral("begin exclusive"));
    conn.exec(QStringLiteral("insert into Goods (Code) values ('a')"));
    EXPECT_EQ(db::databaseProblem(path, {}), db::Connection::kBusyText);
    conn.exec(QStringLiteral("rollback"));
}

TEST_F(DbFixture, SqlFunctions) {
    struct Case {
        const char* sql;
        QVariant want;
    };
    const Case cases[] = {
        {"select R(2.5, 0)", 2.0},           {"select R(3.5, 0)", 4.0},
        {"select R(2.675, 2)", 2.68},        {"select R(null, 2)", QVariant()},
        {"select year('2026-03-07')", 2026}, {"select month('2026-03-07 10:00:00')", 3},
        {"select day('2026-03-07')", 7},     {"select month('bad')", QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant v = conn.scalar(QString::fromUtf8(c.sql));
        if (c.want.isNull())
            EXPECT_TRUE(v.isNull()) << c.sql;
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), c.want.toDouble()) << c.sql;
    }
}

// sums_by adds each row to its key's sums only, as a sum() filtered on that key adds it: the
// same values in the same order (integers and reals, nulls adding nothing, a text key of any
// script), so a closing's figures stay the same to the last bit.
TEST_F(DbFixture, SumsByKeyAddsEachRowToItsKeyAsAFilteredSumDoes) {
    conn.execScript(QStringLiteral(
        "create table Moves (Id integer primary key, Kind text, A real, B);"
        "insert into Moves (Kind, A, B) values ('销售出仓', 0.1, 3), ('其他入仓', null, 2.5), "
        "('销售出仓', 0.2, null), (null, 7, 7), ('销售出仓', 0.7, 4), ('其他入仓', 1e16, 1), "
        "('其他入仓', 1, -1e16), ('只有空值', null, null);"));
    const QHash<QString, QList<double>> sums =
        db::sumsByKey(conn.scalar(QStringLiteral("select sums_by(Kind, A, B, A - B) from Moves")));
    EXPECT_EQ(sums.size(), 4);
    for (const char* kind : {"销售出仓", "其他入仓", "", "只有空值"}) {
        // The rows in the same order, each kind on its own.
        const QVariantList want = conn.row(
            QStringLiteral("select coalesce(sum(A), 0), coalesce(sum(B), 0), "
                           "coalesce(sum(A - B), 0) from Moves where coalesce(Kind, '') = ?"),
            {QString::fromUtf8(kind)});
        const QList<double> got = sums.value(QString::fromUtf8(kind));
        ASSERT_EQ(got.size(), 3) << kind;
        for (int i = 0; i < 3; ++i)  // bit for bit, not within a margin
            EXPECT_EQ(got[i], want[i].toDouble()) << kind << " sum " << i;
    }
    EXPECT_EQ(sums.value(QStringLiteral("只有空值")), QList<double>({0.0, 0.0, 0.0}));
    // No rows: no key; a result that is not the aggregate's reads as none.
    EXPECT_TRUE(
        db::sumsByKey(conn.scalar(QStringLiteral("select sums_by(Kind, A) from Moves where 0")))
            .isEmpty());
    EXPECT_TRUE(db::sumsByKey(QByteArray("\xff\xff")).isEmpty());
    EXPECT_THROW(conn.scalar(QStringLiteral("select sums_by() from Moves")), db::DbError);
}

TEST_F(DbFixture, ConditionBindsQuotesAndWildcardsHarmlessly) {
    conn.exec(QStringLiteral("insert into Goods (Code, Name) values (?, ?)"),
              {QStringLiteral("1"), QStringLiteral("100% 棉")});
    conn.exec(QStringLiteral("insert into Goods (Code, Name) values (?, ?)"),
              {QStringLiteral("2"), QStringLiteral("1000 棉")});
    conn.exec(QStringLiteral("insert into Goods (Code, Name) values (?, ?)"),
              {QStringLiteral("3"), QStringLiteral("O'Brien_x")});
    auto countWhere = [&](const db::Condition& c) {
        return conn
            .scalar(QStringLiteral("select count(*) from Goods") + c.whereClause(), c.values())
            .toInt();
    };
    EXPECT_EQ(countWhere(db::Condition::contains(QStringLiteral("Name"), QStringLiteral("%"))), 1);
    EXPECT_EQ(countWhere(db::Condition::contains(QStringLiteral("Name"), QStringLiteral("'"))), 1);
    EXPECT_EQ(countWhere(db::Condition::contains(QStringLiteral("Name"), QStringLiteral("n_"))), 1);
    EXPECT_EQ(countWhere(db::Condition::startsWith(QStringLiteral("Name"), QStringLiteral("10"))),
              2);
    db::Condition c = db::Condition::equals(QStringLiteral("Code"), QStringLiteral("1"));
    c.orWith(db::Condition::equals(QStringLiteral("Code"), QStringLiteral("3")));
    c.andWith(db::Condition::contains(QStringLiteral("Name"), QStringLiteral("棉")));
    EXPECT_EQ(countWhere(c), 1);
    EXPECT_EQ(countWhere(db::Condition()), 3);
    EXPECT_FALSE(c.sql().contains(QStringLiteral("棉")));
}

// A bare bound LIKE pattern makes SQLite compile the statement again whenever the pattern
// changes (each keystroke of a search); tests that no index can serve keep one plan.
TEST_F(DbFixture, LikeTestsKeepTheirPlanWhereNoIndexCanServe) {
    conn.exec(QStringLiteral("create index Goods_Name on Goods (Name)"));
    for (const char* name : {"abc", "abd", "xabc", "ab_c"})
        conn.exec(QStringLiteral("insert into Goods (Code, Name) values (?, ?)"),
                  {QString::fromLatin1(name), QString::fromLatin1(name)});
    const QVariant driverHandle = conn.database().driver()->handle();
    sqlite3* h = *static_cast<sqlite3* const*>(driverHandle.constData());
    using Make = db::Condition (*)(const QString&);
    struct Case {
        Make make;
        int first, second;  // rows for "ab" and "_c"
        bool keepsPlan;
    };
    const Case cases[] = {
        {[](const QString& t) { return db::Condition::contains(QStringLiteral("Name"), t); }, 4, 1,
         true},
        {[](const QString& t) { return db::Condition::endsWith(QStringLiteral("Name"), t); }, 0, 1,
         true},
        {[](const QString& t) {
             return db::Condition::startsWith(QStringLiteral("Name"), t, false);
         },
         3, 0, true},
        {[](const QString& t) { return db::Condition::startsWith(QStringLiteral("Name"), t); }, 3,
         0, false},
    };
    for (const Case& c : cases) {
        const db::Condition a = c.make(QStringLiteral("ab")), b = c.make(QStringLiteral("_c"));
        ASSERT_EQ(a.sql(), b.sql());
        const QString sql = QStringLiteral("select count(*) from Goods") + a.whereClause();
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
        QList<int> counts;
        for (const db::Condition& run : {a, b}) {
            const QByteArray pattern = run.values().value(0).toString().toUtf8();
            sqlite3_bind_text(stmt, 1, pattern.constData(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            counts << sqlite3_column_int(stmt, 0);
            sqlite3_reset(stmt);
        }
        EXPECT_EQ(counts, (QList<int>{c.first, c.second})) << qPrintable(sql);
        EXPECT_EQ(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0) == 0, c.keepsPlan)
            << qPrintable(sql);
        sqlite3_finalize(stmt);
    }
}

TEST_F(DbFixture, IdentifiersAreCheckedAgainstTheSchema) {
    EXPECT_TRUE(conn.hasTable(QStringLiteral("goods")));
    EXPECT_EQ(conn.checkedTable(QStringLiteral("GOODS")), QStringLiteral("Goods"));
    EXPECT_EQ(conn.checkedColumn(QStringLiteral("goods"), QStringLiteral("price")),
              QStringLiteral("Price"));
    EXPECT_THROW(conn.checkedColumn(QStringLiteral("Goods"), QStringLiteral("Price; drop")),
                 db::DbError);
    EXPECT_THROW(conn.checkedTable(QStringLiteral("Goods x")), db::DbError);
}

TEST_F(DbFixture, SavedQueriesRunWithNamedValues) {
    db::SavedQueries::add(QStringLiteral("GoodsAbove"),
                          QStringLiteral("select count(*) from Goods where Price > :p"));
    conn.exec(QStringLiteral("insert into Goods (Code, Price) values ('a', 1), ('b', 5)"));
    QSqlQuery q = conn.execSaved(QStringLiteral("goodsabove"), {{QStringLiteral("p"), 2}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_THROW(conn.execSaved(QStringLiteral("NoSuchQuery")), db::DbError);
}

TEST_F(DbFixture, RepeatedStatementsAreKeptAndResetAfterUse) {
    const QString insert = QStringLiteral("insert into Goods (Code, Name, Price) values (?, ?, ?)");
    const QString select = QStringLiteral("select Name from Goods where Code = ?");
    {
        db::Transaction tx(conn);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(conn.execute(insert, {QStringLiteral("C%1").arg(i), QStringLiteral("n"), i}),
                      1);
        // A read that stops after the first of several rows leaves nothing open at the commit.
        EXPECT_EQ(conn.scalar(QStringLiteral("select Code from Goods order by Code")).toString(),
                  QStringLiteral("C0"));
        EXPECT_EQ(conn.row(QStringLiteral("select Code, Price from Goods order by Code desc")),
                  (QVariantList{QStringLiteral("C2"), 2.0}));
        tx.commit();
    }
    EXPECT_FALSE(conn.inTransaction());
    // Values of one use never stay bound for the next.
    EXPECT_EQ(conn.scalar(select, {QStringLiteral("C1")}).toString(), QStringLiteral("n"));
    EXPECT_FALSE(conn.scalar(select, {QStringLiteral("none")}).isValid());
    EXPECT_TRUE(conn.row(select, {QStringLiteral("none")}).isEmpty());
    // A reader that runs the same text again gets a statement of its own.
    QStringList pairs;
    const QString all = QStringLiteral("select Code from Goods where Code > ? order by Code");
    conn.read(all, {QStringLiteral("A")}, [&](QSqlQuery& outer) {
        while (outer.next())
            conn.read(all, {outer.value(0)}, [&](QSqlQuery& inner) {
                while (inner.next())
                    pairs << outer.value(0).toString() + inner.value(0).toString();
            });
    });
    EXPECT_EQ(pairs.join(u','), QStringLiteral("C0C1,C0C2,C1C2"));
    // A failing use leaves the statement usable.
    EXPECT_THROW(conn.execute(insert, {QStringLiteral("C0"), QString(), 0}), db::DbError);
    EXPECT_EQ(conn.execute(insert, {QStringLiteral("C9"), QString(), 0}), 1);
    // A reader that throws leaves no statement open either.
    EXPECT_THROW(
        conn.read(all, {QString()}, [](QSqlQuery&) { throw db::DbError(QStringLiteral("stop")); }),
        db::DbError);
    db::Transaction tx(conn);
    conn.execute(QStringLiteral("delete from Goods where Code = 'C9'"));
    EXPECT_NO_THROW(tx.commit());
}

TEST_F(DbFixture, SchemaLookUpsFollowSchemaChanges) {
    EXPECT_EQ(
        conn.columns(QStringLiteral("goods")),
        (QStringList{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Price")}));
    EXPECT_FALSE(conn.hasTable(QStringLiteral("Later")));
    conn.execScript(
        QStringLiteral("alter table Goods add column Unit text default '个';"
                       "create table Later (Id integer);"));
    EXPECT_EQ(conn.checkedColumn(QStringLiteral("Goods"), QStringLiteral("unit")),
              QStringLiteral("Unit"));
    EXPECT_EQ(conn.columnInfo(QStringLiteral("Goods")).last().defaultSql, QStringLiteral("'个'"));
    EXPECT_EQ(conn.checkedTable(QStringLiteral("later")), QStringLiteral("Later"));
    // A change made through another connection is seen too.
    db::Connection other(path);
    ASSERT_TRUE(other.open());
    other.execScript(QStringLiteral("drop table Later;"));
    EXPECT_THROW(conn.checkedTable(QStringLiteral("Later")), db::DbError);
    EXPECT_FALSE(conn.hasTable(QStringLiteral("Later")));
}

// A name asked as given is answered from what the schema held when it was asked: a column
// missing before a change is found after it, one dropped is gone.
TEST_F(DbFixture, ColumnsAskedAsGivenFollowSchemaChanges) {
    EXPECT_THROW(conn.checkedColumn(QStringLiteral("Goods"), QStringLiteral("Unit")), db::DbError);
    EXPECT_EQ(conn.checkedColumn(QStringLiteral("Goods"), QStringLiteral("NAME")),
              QStringLiteral("Name"));
    conn.execScript(QStringLiteral("alter table Goods add column Unit text;"));
    EXPECT_EQ(conn.checkedColumn(QStringLiteral("Goods"), QStringLiteral("Unit")),
              QStringLiteral("Unit"));
    db::Connection other(path);
    ASSERT_TRUE(other.open());
    other.execScript(QStringLiteral("alter table Goods drop column Unit;"));
    EXPECT_TRUE(conn.column(QStringLiteral("Goods"), QStringLiteral("Unit")).isEmpty());
    EXPECT_THROW(conn.checkedColumn(QStringLiteral("Nothing"), QStringLiteral("Unit")),
                 db::DbError);
    // The names of a kept statement's result follow the schema too.
    const QString all = QStringLiteral("select * from Goods");
    EXPECT_EQ(conn.rows(all).columns.size(), 3);
    other.execScript(QStringLiteral("alter table Goods add column Spec text;"));
    EXPECT_EQ(conn.rows(all).columns.last(), QStringLiteral("Spec"));
    conn.execScript(QStringLiteral("alter table Goods drop column Spec;"));
    EXPECT_EQ(conn.rows(all).columns.size(), 3);
}

// A cursor's statement is kept when the cursor ends and taken again by the next cursor of the
// same text, unless one of that text is still open or the schema moved since it was prepared.
TEST_F(DbFixture, CursorsOfOneTextArePreparedOnceAndFollowSchemaChanges) {
    conn.execute(QStringLiteral("insert into Goods values ('A', '甲', 1), ('B', '乙', 2)"));
    const QString sql = QStringLiteral("select * from Goods where Code >= ? order by Code");
    auto readAll = [&](db::Connection::Cursor& c) {
        QStringList out;
        while (c.next())
            out << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(c.statement(), 0)));
        return out.join(u',');
    };
    sqlite3_stmt* first = nullptr;
    {
        auto c = conn.cursor(sql, {QStringLiteral("A")});
        ASSERT_TRUE(c);
        first = c->statement();
        EXPECT_EQ(c->columnNames(), (QStringList{QStringLiteral("Code"), QStringLiteral("Name"),
                                                 QStringLiteral("Price")}));
        EXPECT_EQ(readAll(*c), QStringLiteral("A,B"));
    }
    {
        // Taken again, bound anew; a second cursor of the text meanwhile gets its own.
        auto c = conn.cursor(sql, {QStringLiteral("B")});
        ASSERT_TRUE(c);
        EXPECT_EQ(c->statement(), first);
        EXPECT_EQ(sqlite3_stmt_status(c->statement(), SQLITE_STMTSTATUS_RUN, 0), 1);
        auto d = conn.cursor(sql, {QStringLiteral("A")});
        ASSERT_TRUE(d);
        EXPECT_NE(d->statement(), first);
        EXPECT_EQ(sqlite3_stmt_status(d->statement(), SQLITE_STMTSTATUS_RUN, 0), 0);
        EXPECT_EQ(readAll(*c), QStringLiteral("B"));
        EXPECT_EQ(readAll(*d), QStringLiteral("A,B"));
    }
    // A cursor stopped before its last row leaves nothing open for the commit.
    {
        auto c = conn.cursor(sql, {QStringLiteral("A")});
        ASSERT_TRUE(c->next());
    }
    {
        db::Transaction tx(conn);
        conn.execute(QStringLiteral("insert into Goods values ('C', '丙', 3)"));
        EXPECT_NO_THROW(tx.commit());
    }
    // A column added or dropped, by this connection or another, is named as the schema has it
    // from the first step on.
    conn.execScript(QStringLiteral("alter table Goods add column Unit text default '个';"));
    {
        auto c = conn.cursor(sql, {QStringLiteral("C")});
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->next());
        EXPECT_EQ(c->columnNames().last(), QStringLiteral("Unit"));
        EXPECT_EQ(sqlite3_column_count(c->statement()), 4);
    }
    db::Connection other(path);
    ASSERT_TRUE(other.open());
    other.execScript(QStringLiteral("alter table Goods drop column Unit;"));
    {
        auto c = conn.cursor(sql, {QStringLiteral("C")});
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->next());
        EXPECT_EQ(c->columnNames().size(), 3);
    }
    data::DataSet ds;
    other.execScript(QStringLiteral("alter table Goods add column Spec text default 'L';"));
    ds.load(conn, sql, {QStringLiteral("C")});
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldCount(), 4);
    EXPECT_EQ(ds.value(QStringLiteral("Spec")).toString(), QStringLiteral("L"));
    // A cursor still open when the connection closes ends on its own.
    auto late = conn.cursor(sql, {QStringLiteral("A")});
    conn.close();
    late.reset();
}

namespace {
// Counts the statements a connection starts whose text contains a word.
struct StatementCounter {
    StatementCounter(const db::Connection& c, const char* word) : needle(word) {
        handle = *static_cast<sqlite3* const*>(c.database().driver()->handle().constData());
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &StatementCounter::seen, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int seen(unsigned, void* self, void* stmt, void*) {
        auto* me = static_cast<StatementCounter*>(self);
        if (std::string_view(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).find(me->needle) !=
            std::string_view::npos)
            ++me->count;
        return 0;
    }
    sqlite3* handle = nullptr;
    std::string_view needle;
    int count = 0;
};
}  // namespace

// Inside a transaction the schema can only change through this connection, so look-ups read the
// cookie once per transaction; the connection's own changes, a savepoint rolled back and another
// connection's change before the next transaction are all seen.
TEST_F(DbFixture, SchemaLookUpsReadTheCookieOncePerTransaction) {
    StatementCounter cookie(conn, "schema_version");
    {
        db::Transaction tx(conn);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(conn.checkedColumn(QStringLiteral("goods"), QStringLiteral("price")),
                      QStringLiteral("Price"));
            EXPECT_TRUE(conn.hasTable(QStringLiteral("Goods")));
        }
        EXPECT_EQ(cookie.count, 1);
        conn.execute(QStringLiteral("create table Inside (Id integer)"));
        EXPECT_EQ(conn.checkedTable(QStringLiteral("inside")), QStringLiteral("Inside"));
        {
            db::Transaction inner(conn);
            conn.execute(QStringLiteral("alter table Goods add column Unit text"));
            EXPECT_EQ(conn.checkedColumn(QStringLiteral("Goods"), QStringLiteral("unit")),
                      QStringLiteral("Unit"));
        }  // rolled back
        EXPECT_THROW(conn.checkedColumn(QStringLiteral("Goods"), QStringLiteral("unit")),
                     db::DbError);
        conn.execScript(QStringLiteral("drop table Inside;"));
        EXPECT_FALSE(conn.hasTable(QStringLiteral("Inside")));
        tx.commit();
    }
    db::Connection other(path);
    ASSERT_TRUE(other.open());
    other.execScript(QStringLiteral("create table Later (Id integer);"));
    db::Transaction tx(conn);
    EXPECT_EQ(conn.checkedTable(QStringLiteral("later")), QStringLiteral("Later"));
    tx.commit();
    other.execScript(QStringLiteral("drop table Later;"));
    db::Transaction again(conn);
    EXPECT_FALSE(conn.hasTable(QStringLiteral("Later")));
}

// execute, scalar and row bind and read through SQLite itself; exec and read go through Qt. Both
// must store and give back the same values with the same types.
// A row read through rows() answers names as Qt's own record of the same row does.
TEST_F(DbFixture, ARecordAnswersNamesAsQtsRecordOfTheSameRow) {
    conn.exec(QStringLiteral("insert into Goods (Code, Name, Price) values ('a', null, 2.5)"));
    const QString sql = QStringLiteral("select Code, Name, Price, Code as code from Goods");
    const db::Connection::Rows rows = conn.rows(sql);
    ASSERT_EQ(rows.rows.size(), 1);
    const db::Record mine(rows.columns, rows.rows.first());
    QSqlQuery q = conn.exec(sql);
    ASSERT_TRUE(q.next());
    const QSqlRecord qt = q.record();
    for (const char* name : {"Code", "CODE", "code", "name", "Price", "Missing", ""}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_EQ(mine.indexOf(n) >= 0, qt.indexOf(n) >= 0) << name;
        EXPECT_EQ(mine.value(n), qt.value(n)) << name;
        EXPECT_EQ(mine.value(n).isNull(), qt.value(n).isNull()) << name;
        EXPECT_EQ(mine.value(n).isValid(), qt.value(n).isValid()) << name;
    }
    // The name as spelt is found first, as Qt finds the first of any case.
    EXPECT_EQ(mine.indexOf(u"code"), 3);
    EXPECT_EQ(qt.indexOf(QStringLiteral("code")), 0);
    EXPECT_EQ(mine.value(u"code"), qt.value(QStringLiteral("code")));  // the same value
    EXPECT_FALSE(mine.value(7).isValid());
    EXPECT_TRUE(db::Record().isEmpty());
}

TEST_F(DbFixture, DirectAndQtBindingStoreAndReadTheSameValues) {
    conn.execScript(QStringLiteral("create table V (Way text, N integer, X);"));
    const QList<QVariant> values = {
        QVariant(),
        QVariant(QMetaType::fromType<QString>()),
        QVariant(QMetaType::fromType<int>()),
        QString(),
        QStringLiteral(""),
        QStringLiteral("abc"),
        QStringLiteral("中文 'quoted' %_"),
        QStringLiteral("12.50"),
        0,
        -7,
        true,
        false,
        1.5,
        -0.0,
        1e300,
        0.1 + 0.2,
        qlonglong(9007199254740993LL),
        uint(4000000000U),
        qulonglong(18000000000000000000ULL),
        1.25f,
        QDate(2025, 1, 31),
        QDate(),
        QDateTime(QDate(2025, 6, 30), QTime(23, 59, 58, 7)),
        QDateTime(),
        QTime(8, 5, 3),
        QTime(),
        QByteArray("a\0b", 3),
        QByteArray(),
        QVariant(QChar(u'货')),
    };
    const QString insert = QStringLiteral("insert into V (Way, N, X) values (?, ?, ?)");
    for (int i = 0; i < values.size(); ++i) {
        conn.exec(insert, {QStringLiteral("qt"), i, values[i]});
        conn.execute(insert, {QStringLiteral("direct"), i, values[i]});
    }
    QStringList stored;
    QSqlQuery q = conn.exec(QStringLiteral(
        "select a.N, typeof(a.X), quote(a.X), typeof(b.X), quote(b.X) from V a join V b on b.N = "
        "a.N and b.Way = 'direct' where a.Way = 'qt' order by a.N"));
    while (q.next()) {
        const int n = q.value(0).toInt();
        SCOPED_TRACE(n);
        EXPECT_EQ(q.value(1).toString(), q.value(3).toString()) << values[n].typeName();
        EXPECT_EQ(q.value(2).toString(), q.value(4).toString()) << values[n].typeName();
        stored << q.value(1).toString();
    }
    EXPECT_EQ(stored.size(), values.size());
    EXPECT_TRUE(stored.contains(QStringLiteral("blob")));
    EXPECT_TRUE(stored.contains(QStringLiteral("real")));
    // Read back, each row gives the same QVariant (type and value) both ways.
    const QString select = QStringLiteral("select X, N from V where Way = ? and N = ?");
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        QSqlQuery viaQt = conn.exec(select, {QStringLiteral("direct"), i});
        ASSERT_TRUE(viaQt.next());
        const QVariantList viaRow = conn.row(select, {QStringLiteral("direct"), i});
        const QVariant viaScalar = conn.scalar(select, {QStringLiteral("direct"), i});
        ASSERT_EQ(viaRow.size(), 2);
        for (const QVariant& v : {viaRow[0], viaScalar}) {
            EXPECT_EQ(v.metaType(), viaQt.value(0).metaType());
            EXPECT_EQ(v.isNull(), viaQt.value(0).isNull());
            EXPECT_EQ(v, viaQt.value(0));
        }
        EXPECT_EQ(viaRow[1].metaType(), viaQt.value(1).metaType());
    }
}

TEST_F(DbFixture, AHandleRunsItsStatementThroughReopeningsAndRestartsOfTheKeptOnes) {
    const db::Statement insert(
        QStringLiteral("insert into Goods (Code, Name, Price) values (?, ?, ?)"));
    const db::Statement name(QStringLiteral("select Name from Goods where Code = ?"));
    const db::Statement all(QStringLiteral("select * from Goods where Code = ?"));
    EXPECT_EQ(conn.execute(insert, {QStringLiteral("A"), QStringLiteral("货物甲"), 1.5}), 1);
    EXPECT_EQ(conn.scalar(name, {QStringLiteral("a")}).toString(), QStringLiteral("货物甲"));
    EXPECT_EQ(conn.row(all, {QStringLiteral("A")}).size(), 3);
    // The same text given as text runs the same statement.
    EXPECT_EQ(conn.scalar(name.sql(), {QStringLiteral("A")}).toString(), QStringLiteral("货物甲"));
    // A column added since: the statement is prepared again and shows it.
    conn.execScript(QStringLiteral("alter table Goods add column Unit text;"));
    EXPECT_EQ(conn.row(all, {QStringLiteral("A")}).size(), 4);
    // More texts than the connection keeps start its kept statements over.
    for (int i = 0; i < 300; ++i)
        conn.scalar(QStringLiteral("select %1").arg(i));
    EXPECT_EQ(conn.execute(insert, {QStringLiteral("B"), QStringLiteral("b"), 2}), 1);
    // Closed and opened again, and a second connection to the file by turns.
    conn.close();
    ASSERT_TRUE(conn.open());
    db::Connection other(path);
    ASSERT_TRUE(other.open());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(conn.scalar(name, {QStringLiteral("B")}).toString(), QStringLiteral("b"));
        EXPECT_EQ(other.scalar(name, {QStringLiteral("A")}).toString(), QStringLiteral("货物甲"));
    }
    // Failures are reported as by text.
    EXPECT_THROW(conn.execute(insert, {QStringLiteral("a"), QString(), 0}), db::DbError);
    EXPECT_THROW(conn.execute(db::Statement(QStringLiteral("insert into Nothing values (1)"))),
                 db::DbError);
    EXPECT_EQ(count(), 2);
}

TEST_F(DbFixture, DirectStatementsReportErrorsAndFallBackToQt) {
    // A failing step says why, in the same words as through Qt.
    conn.execute(QStringLiteral("insert into Goods values (?, ?, ?)"), {QStringLiteral("A"), 1, 1});
    try {
        conn.execute(QStringLiteral("insert into Goods values (?, ?, ?)"),
                     {QStringLiteral("a"), 1, 1});
        ADD_FAILURE() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据不符合要求")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE"))) << e.message().toStdString();
    }
    // Texts SQLite cannot prepare, several statements, or values not matching the placeholders
    // fail as before.
    EXPECT_THROW(conn.execute(QStringLiteral("insert into Nothing values (1)")), db::DbError);
    EXPECT_THROW(conn.execute(QStringLiteral("select 1; select 2")), db::DbError);
    EXPECT_THROW(conn.scalar(QStringLiteral("select ?"), {1, 2}), db::DbError);
    // A table made later is found by the same text.
    EXPECT_THROW(conn.scalar(QStringLiteral("select count(*) from Later")), db::DbError);
    conn.execScript(QStringLiteral("create table Later (Id integer);"));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from Later")).toInt(), 0);
    // Kept statements end with the connection; it opens again cleanly.
    conn.close();
    ASSERT_TRUE(conn.open());
    EXPECT_EQ(count(), 1);
}

// A stored statement's temporary files (a sort spilling out of memory) take in no more than
// their bound: an endless sort is stopped with its message once it has written that much, long
// before its time is up (the clock counts the engine's steps, a thousand to the millisecond); the
// connection's own sorts spill as they need afterwards.
TEST_F(DbFixture, AStoredStatementsEndlessSortIsStoppedAtItsTemporaryBound) {
    conn.exec(QStringLiteral("pragma cache_size=-1024"));  // a sort spills past 1 MB
    const QString endless = QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n) "
        "select i from n order by printf('%.*c', 200, 'x') || i");
    {
        qint64 steps = 0;
        const db::StoredRunLimit limit(
            conn, 20000, [&steps] { return ++steps / 1000; }, qint64(4) << 20);
        try {
            conn.scalar(endless);
            ADD_FAILURE() << "ran to its end";
        } catch (const db::DbError& e) {
            EXPECT_EQ(limit.stopText(e), QStringLiteral("查询的临时数据超过4MB，已停止。"))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(conn.scalar(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                         "from n where i < 40000) select count(*) from (select "
                                         "i from n order by printf('%.*c', 200, 'x') || i)"))
                  .toInt(),
              40000);
}
