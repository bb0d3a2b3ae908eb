/*
 * Tests a row writer against a fresh SQLite database that holds one table, Lines, whose columns
 * have text lengths and defaults. Each writer is built from a connection, a table name, column
 * names and options: a key, emptyTakesDefault and a tooLong callback. What insert, update, row and
 * written give is compared with a fresh select of the same row. Values are compared as type name
 * plus text, so a change of type fails as well as a change of value.
 */
#include "platform/db/DbError.h"
#include "platform/db/RowWriter.h"
#include "tests/platform/FreshDb.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Renders a value as its meta type name followed by its text, or <null> when null, so equal text
// of different types still compares unequal.
QString described(const QVariant& v) {
    return QString::fromLatin1(v.metaType().name()) + u' ' +
           (v.isNull() ? QStringLiteral("<null>") : v.toString());
}

// Describes the first count values of a record, in column order.
QStringList described(const db::Record& r, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << described(r.value(i));
    return out;
}

class RowWriterTest : public FreshDbTest {
protected:
    // Every test runs against the table made here: Name holds 5 characters and BillNo 8, and Name,
    // Qty, Note and Kept have defaults.
    void SetUp() override {
        openFresh();
        conn.execute(QStringLiteral(
            "create table Lines (Id integer primary key, BillNo text(8), Name text(5) default 'x', "
            "Qty real default 0, Item integer, Note text default '', Kept integer default 3)"));
    }
    // Selects the row by Id; an empty Record means no such row, which the tests check with
    // isEmpty.
    db::Record read(qint64 id) const {
        const db::Connection::Rows rows =
            conn.rows(QStringLiteral("select * from Lines where Id = ?"), {id});
        return rows.rows.isEmpty() ? db::Record() : db::Record(rows.columns, rows.rows.first());
    }
    static QStringList asRead(const db::Record& r) { return described(r, r.count()); }
};

// What a writer gives back of a row it wrote is what a read of the row gives, value and type:
// inserts with values, empty values (their column's default where asked) and an update that
// leaves the columns it does not write as stored.
TEST_F(RowWriterTest, AWrittenRowIsWhatAReadGives) {
    const QStringList columns = {QStringLiteral("billno"), QStringLiteral("Name"),
                                 QStringLiteral("Qty"), QStringLiteral("Item")};
    // Table and column names are given in a case other than the schema's; columns() returns them
    // as the schema spells them.
    db::RowWriter plain(conn, QStringLiteral("lines"), columns, {.key = QStringLiteral("BillNo")});
    db::RowWriter defaulted(conn, QStringLiteral("Lines"), columns, {.emptyTakesDefault = true});
    EXPECT_EQ(plain.columns(), (QStringList{QStringLiteral("BillNo"), QStringLiteral("Name"),
                                            QStringLiteral("Qty"), QStringLiteral("Item")}));
    const QList<QVariantList> rows = {
        {QStringLiteral("A1"), QStringLiteral("ab"), 2.5, qlonglong(7)},
        {QStringLiteral("A2"), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("A3"), QStringLiteral(""), 4.0, 3.0},
    };
    // Each writer writes each row into an emptied table, so the read sees only that row. The nulls
    // in A2 take Name 'x' and Qty 0 under the defaulted writer, and A3 puts 3.0 into the integer
    // Item column.
    for (db::RowWriter* writer : {&plain, &defaulted})
        for (const QVariantList& values : rows) {
            conn.execute(QStringLiteral("delete from Lines"));
            const qint64 id = writer->insert(values);
            const db::Record stored = read(id);
            ASSERT_FALSE(stored.isEmpty());
            const db::Record shown = writer->row(values);
            ASSERT_FALSE(shown.isEmpty()) << described(values.value(1)).toStdString();
            // The Id an insert gives is not known before it: compared from the second column.
            EXPECT_EQ(described(shown, shown.count()).mid(1), asRead(stored).mid(1))
                << described(values.value(1)).toStdString();
            // written gives one stored value per writer column, matched by column name in the
            // record read back.
            const QVariantList written = writer->written(values);
            for (qsizetype i = 0; i < written.size(); ++i)
                EXPECT_EQ(described(written[i]), described(stored.value(writer->columns()[i])));
        }

    conn.execute(QStringLiteral("delete from Lines"));
    const qint64 id = plain.insert(rows[0]);
    // Kept and Note are changed outside the writer, so row(changed, before) must carry them over
    // from before, not from the defaults.
    conn.execute(QStringLiteral("update Lines set Kept = 9, Note = 'n' where Id = ?"), {id});
    const db::Record before = read(id);
    const QVariantList changed = {QStringLiteral("A1"), QStringLiteral("cd"), 1.25, qlonglong(8)};
    EXPECT_EQ(plain.update(changed), 1);
    EXPECT_EQ(asRead(plain.row(changed, before)), asRead(read(id)));
    // No row has the key "none", so the update touches nothing and returns 0.
    EXPECT_EQ(plain.update({QStringLiteral("none"), QString(), 0.0, 0}), 0);
}

// A text longer than its column holds goes to the writer's refusal before anything is written;
// without one it is written as SQLite keeps it.
TEST_F(RowWriterTest, ATooLongTextIsRefusedBeforeTheWrite) {
    // A type of its own lets EXPECT_THROW tell the callback's refusal from a DbError.
    struct Refused : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    QString refusedColumn;
    int refusedLength = 0;
    db::RowWriter checked(
        conn, QStringLiteral("Lines"),
        {QStringLiteral("BillNo"), QStringLiteral("Name"), QStringLiteral("Note")},
        {.key = QStringLiteral("BillNo"), .tooLong = [&](const QString& column, int length) {
             refusedColumn = column;
             refusedLength = length;
             throw Refused("too long");
         }});
    // B1 fits because Note has no length; B2's six characters exceed Name's 5; B3-45678X has nine
    // characters against BillNo's 8; B4 gives Name a number, which is not refused.
    const struct {
        QVariantList values;
        QString column;  // empty: written
    } cases[] = {
        {{QStringLiteral("B1"), QStringLiteral("abcde"), QStringLiteral("a long note, no limit")},
         {}},
        {{QStringLiteral("B2"), QStringLiteral("abcdef"), QString()}, QStringLiteral("Name")},
        {{QStringLiteral("B3-45678X"), QStringLiteral("a"), QString()}, QStringLiteral("BillNo")},
        {{QStringLiteral("B4"), 123456789.0, QString()}, {}},
    };
    for (const auto& c : cases) {
        refusedColumn.clear();
        // The count taken before each case shows that a refusal leaves the table as it was and
        // that a written case adds exactly one row.
        const int before = conn.scalar(QStringLiteral("select count(*) from Lines")).toInt();
        if (c.column.isEmpty()) {
            EXPECT_NO_THROW(checked.insert(c.values));
        } else {
            EXPECT_THROW(checked.insert(c.values), Refused);
            EXPECT_THROW(checked.update(c.values), Refused);
            EXPECT_EQ(refusedColumn, c.column);
            // The callback gets the column's declared length: 5 for Name, 8 for BillNo.
            EXPECT_EQ(refusedLength, c.column == u"Name" ? 5 : 8);
        }
        EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from Lines")).toInt(),
                  before + (c.column.isEmpty() ? 1 : 0));
    }
    // With no tooLong option, eight characters go into the text(5) column and read back whole.
    db::RowWriter unchecked(conn, QStringLiteral("Lines"), {QStringLiteral("Name")});
    const qint64 id = unchecked.insert({QStringLiteral("abcdefgh")});
    EXPECT_EQ(read(id).value(QStringLiteral("Name")).toString(), QStringLiteral("abcdefgh"));
}

// The writer follows the table when its schema changes, and refuses names the schema lacks.
TEST_F(RowWriterTest, TheWriterFollowsTheSchemaAndChecksItsNames) {
    db::RowWriter writer(conn, QStringLiteral("Lines"), {QStringLiteral("BillNo")});
    writer.insert({QStringLiteral("C1")});
    // The column is added after the writer was built, yet the next row shown has Added with its
    // default 1.5.
    conn.execute(QStringLiteral("alter table Lines add column Added real default 1.5"));
    const qint64 id = writer.insert({QStringLiteral("C2")});
    const db::Record shown = writer.row({QStringLiteral("C2")});
    EXPECT_EQ(described(shown, shown.count()).mid(1), asRead(read(id)).mid(1));
    EXPECT_EQ(shown.value(QStringLiteral("Added")).toDouble(), 1.5);

    // An unknown column, a table name that names no table, and a key outside the writer's columns
    // each throw DbError when the writer is built; hasTable afterwards shows the table is still
    // there.
    EXPECT_THROW(db::RowWriter(conn, QStringLiteral("Lines"), {QStringLiteral("Nope")}),
                 db::DbError);
    EXPECT_THROW(
        db::RowWriter(conn, QStringLiteral("Lines; drop table Lines"), {QStringLiteral("BillNo")}),
        db::DbError);
    EXPECT_THROW(db::RowWriter(conn, QStringLiteral("Lines"), {QStringLiteral("Name")},
                               {.key = QStringLiteral("BillNo")}),
                 db::DbError);
    // This writer was built without a key, so update throws DbError.
    EXPECT_THROW(writer.update({QStringLiteral("C1")}), db::DbError);
    EXPECT_TRUE(conn.hasTable(QStringLiteral("Lines")));
}

}  // namespace
