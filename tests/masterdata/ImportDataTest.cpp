// The import into the master tables: field maps, the dialog rules per row, all or nothing.
#include "MasterFixture.h"
#include "masterdata/GoodsRecord.h"
#include "masterdata/ImportData.h"
#include "masterdata/PartnerRecord.h"
#include "platform/office/DbfFile.h"
#include "platform/office/KZImport.h"
#include "platform/office/XlsxWriter.h"

#include <sys/wait.h>
#include <unistd.h>
#include <QTemporaryDir>

namespace {
// Turns a u"" literal into a QString; the file builds every field name and text with it.
QString S(const char16_t* s) {
    return QString::fromUtf16(s);
}

// An in-memory source table of text fields.
void Source(data::DataSet& t, const QStringList& fields, const QList<QStringList>& rows) {
    // Every field is a plain data::Field made from its name; empty strings in rows are left unset,
    // so those cells stay null rather than holding an empty text.
    QList<data::Field> fs;
    for (const QString& f : fields)
        fs.append(data::Field(f));
    t.setFields(fs);
    t.open();
    for (const QStringList& r : rows) {
        t.append();
        for (int i = 0; i < r.size(); ++i)
            if (!r[i].isEmpty())
                t.setValue(i, r[i]);
        t.post();
    }
}

// Entries read as target column, caption, preValue, source field and default value, as the later
// tests use them; Unit falls back to 个 when its cell is blank.
ImportFieldMap GoodsMap() {
    return {{S(u"Id"), S(u"商品编码"), {}, S(u"编码"), {}},
            {S(u"Name"), S(u"商品名称"), {}, S(u"名称"), {}},
            {S(u"Unit"), S(u"单位"), {}, S(u"单位"), S(u"个")},
            {S(u"InPrice"), S(u"进价"), {}, S(u"进价"), {}},
            {S(u"SortCode"), S(u"类别"), {}, S(u"类别"), {}},
            {S(u"py"), S(u"拼音"), {}, S(u"拼音"), {}}};
}
}  // namespace

class ImportFixture : public MasterFixture {
protected:
    // Every import test starts with category 0001 under the root and one existing item OLD, so
    // skipping, overwriting and category look-ups have something to find.
    ImportFixture() {
        conn->exec(
            S(u"insert into GoodsSort (sKey, SortName, ParentKey) values "
              "('0001', '水果', '00')"));
        conn->exec(
            S(u"insert into Goods (Id, Name, Unit, InPrice, Barcode) values "
              "('OLD', '旧货', '件', 9, '690')"));
    }
    // Runs an ImportRunner on the fixture connection, recording every progress call and the
    // failures handed to the keep-the-good-rows question, which returns acceptGood.
    ImportOutcome run(const data::DataSet& source, const ImportFieldMap& map, bool overwrite,
                      bool acceptGood = true, const QString& table = S(u"Goods")) {
        ImportRunner runner(*conn, table);
        runner.progress = [this](int row, int count) { progressSeen << row << count; };
        runner.acceptGoodRows = [this, acceptGood](const ImportOutcome& o) {
            asked = o.failures;
            return acceptGood;
        };
        return runner.run(source, map, overwrite);
    }
    QString goods(const QString& id, const QString& columns) {
        QSqlQuery q = conn->exec(S(u"select ") + columns + S(u" from Goods where Id = ?"), {id});
        if (!q.next())
            return S(u"<none>");
        QStringList out;
        for (int i = 0; i < q.record().count(); ++i)
            out << q.value(i).toString();
        return out.join(u'|');
    }
    QList<int> progressSeen;
    QList<ImportFailure> asked;
};

TEST_F(ImportFixture, GoodRowsGoThroughTheDialogRulesAndBadRowsAreListed) {
    data::DataSet src;
    Source(src, {S(u"编码"), S(u"名称"), S(u"单位"), S(u"进价"), S(u"类别"), S(u"拼音")},
           {{S(u"A01"), S(u"中国人民"), S(u"箱"), S(u"2.123456"), S(u"0001"), S(u"zzzz")},
            {S(u"A02"), S(u"苹果"), {}, {}, {}, {}},
            {S(u"A03"), {}, {}, {}, {}, {}},                       // no name
            {S(u"A04"), S(u"梨"), {}, S(u"贵"), {}, {}},           // not a number
            {S(u"A05"), S(u"桃"), {}, {}, S(u"9999"), {}},         // no such category
            {S(u"A01"), S(u"重复"), {}, {}, {}, {}},               // repeats row 1
            {S(u"1234567890123456"), S(u"长码"), {}, {}, {}, {}},  // code too long
            {S(u"OLD"), S(u"新名"), {}, {}, {}, {}}});             // exists: skipped
    // A01 and A02 are inserted, OLD already exists and is skipped without overwrite, and the other
    // five rows fail: 2 + 1 + 5 = 8 rows.
    const ImportOutcome o = run(src, GoodsMap(), false);
    EXPECT_TRUE(o.committed);
    EXPECT_EQ(o.inserted, 2);
    EXPECT_EQ(o.skipped, 1);
    ASSERT_EQ(o.failures.size(), 5);
    // The question received all five failures.
    EXPECT_EQ(asked.size(), 5);
    // Rows are numbered from 1 in the source, and the column is the source field's name, not the
    // target column.
    const QList<std::tuple<int, QString, QString>> expected = {
        {3, S(u"名称"), S(u"商品编码和名称必须填写！")},
        {4, S(u"进价"), S(u"贵不是有效的数字")},
        {5, S(u"类别"), S(u"类别编码9999不存在")},
        {6, S(u"编码"), S(u"编码A01与第1行重复")},
        {7, S(u"编码"), S(u"商品编码不能超过15位！")}};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(o.failures[i].row, std::get<0>(expected[i]));
        EXPECT_EQ(o.failures[i].column, std::get<1>(expected[i]));
        EXPECT_EQ(o.failures[i].reason, std::get<2>(expected[i]));
    }
    // Search codes come from the name, never from the file; the category name from its table;
    // amounts at four decimals; a blank value takes the map's default.
    EXPECT_EQ(goods(S(u"A01"), S(u"Name, py, wb, SortName, InPrice, Unit")),
              S(u"中国人民|zgrm|klwn|水果|2.1235|箱"));
    // py comes from 苹果 as "pg"; the blank Unit takes the map default 个, and the empty InPrice and
    // the unmapped IsStop hold 0.
    EXPECT_EQ(goods(S(u"A02"), S(u"py, Unit, InPrice, IsStop")), S(u"pg|个|0|0"));
    EXPECT_EQ(goods(S(u"A03"), S(u"Id")), S(u"<none>"));
    EXPECT_EQ(goods(S(u"OLD"), S(u"Name")), S(u"旧货"));
    // The last progress call reports row 8 of 8.
    EXPECT_EQ(progressSeen.mid(progressSeen.size() - 2), (QList<int>{8, 8}));
    EXPECT_TRUE(msgs.requests().isEmpty());  // refusals are listed, not shown one by one
}

TEST_F(ImportFixture, ChoosingNoneOrHavingNoGoodRowLeavesTheTableAsItWas) {
    data::DataSet src;
    Source(src, {S(u"编码"), S(u"名称")}, {{S(u"B1"), S(u"好")}, {S(u"B2"), {}}});
    const int before = count(S(u"select count(*) from Goods"));
    // B1 is a good row, but the question answers no, so nothing is committed and no transaction
    // stays open.
    ImportOutcome o = run(src, GoodsMap(), false, /*acceptGood=*/false);
    EXPECT_FALSE(o.committed);
    EXPECT_EQ(count(S(u"select count(*) from Goods")), before);
    EXPECT_FALSE(conn->inTransaction());

    data::DataSet bad;
    Source(bad, {S(u"编码"), S(u"名称")}, {{{}, S(u"无码")}});
    asked.clear();
    // The only row has no code, so it fails and the run ends without committing.
    o = run(bad, GoodsMap(), false);
    EXPECT_FALSE(o.committed);
    EXPECT_TRUE(asked.isEmpty());  // nothing good to keep: not asked
    EXPECT_EQ(count(S(u"select count(*) from Goods")), before);
}

TEST_F(ImportFixture, OverwriteChangesOnlyTheMappedColumnsOfExistingRows) {
    data::DataSet src;
    // "old" differs from OLD only in case and is taken as that existing row.
    Source(src, {S(u"编码"), S(u"名称")}, {{S(u"old"), S(u"苹果")}, {S(u"N1"), S(u"梨")}});
    ImportFieldMap map = {GoodsMap()[0], GoodsMap()[1]};
    ImportOutcome o = run(src, map, true);
    EXPECT_EQ(o.updated, 1);
    EXPECT_EQ(o.inserted, 1);
    // Only Id and Name are mapped, so Name becomes 苹果 and py follows it, while Unit, InPrice and
    // Barcode keep their values and the stored Id keeps its case.
    EXPECT_EQ(goods(S(u"OLD"), S(u"Id, Name, py, Unit, InPrice, Barcode")),
              S(u"OLD|苹果|pg|件|9|690"));
    // The same file again without overwriting adds nothing.
    o = run(src, map, false);
    // Both rows exist now, so both are skipped.
    EXPECT_EQ(o.skipped, 2);
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id in ('OLD', 'N1')")), 2);
}

TEST_F(ImportFixture, MapWithoutCodeImportsNothingAndLeadingTextMakesTheCode) {
    data::DataSet src;
    Source(src, {S(u"编码"), S(u"名称")}, {{S(u"7"), S(u"桔子")}});
    // A map without the Id column is refused as a whole, with an error message.
    ImportOutcome o = run(src, {GoodsMap()[1]}, false);
    EXPECT_FALSE(o.error.isEmpty());
    EXPECT_EQ(goods(S(u"7"), S(u"Name")), S(u"<none>"));

    ImportFieldMap map = {GoodsMap()[0], GoodsMap()[1]};
    // preValue goes in front of each code read from the file: "JZ" + "7" gives JZ7.
    map[0].preValue = S(u"JZ");
    o = run(src, map, false);
    EXPECT_EQ(o.inserted, 1);
    EXPECT_EQ(goods(S(u"JZ7"), S(u"Name")), S(u"桔子"));
}

TEST_F(ImportFixture, EmployeeDatesFromSpreadsheetDayNumbersOrText) {
    data::DataSet src;
    Source(src, {S(u"工号"), S(u"姓名"), S(u"入职")},
           {{S(u"E1"), S(u"张三"), S(u"38353")},
            {S(u"E2"), S(u"李四"), S(u"2026-03-09")},
            {S(u"E3"), S(u"王五"), S(u"38353.5")}});
    const ImportFieldMap map = {{S(u"Id"), {}, {}, S(u"工号"), {}},
                                {S(u"Name"), {}, {}, S(u"姓名"), {}},
                                {S(u"InDate"), {}, {}, S(u"入职"), {}}};
    // The same runner imports the Operationer table, whose InDate column receives the dates.
    const ImportOutcome o = run(src, map, false, true, S(u"Operationer"));
    // E1's day number 38353 and E2's text date are stored, while E3's 38353.5, which has a
    // fraction, is listed as the one failure.
    EXPECT_EQ(o.inserted, 2);
    ASSERT_EQ(o.failures.size(), 1);
    EXPECT_EQ(o.failures[0].row, 3);
    EXPECT_EQ(o.failures[0].column, S(u"入职"));
    EXPECT_EQ(conn->scalar(S(u"select InDate from Operationer where Id = 'E1'")).toString(),
              S(u"2005-01-01"));
    EXPECT_EQ(conn->scalar(S(u"select InDate from Operationer where Id = 'E2'")).toString(),
              S(u"2026-03-09"));
}

TEST_F(ImportFixture, PartnersGetTheirCategoryNameAndSearchCodes) {
    conn->exec(
        S(u"insert into ClientSort (sKey, SortName, ParentKey) values ('01', '批发', '00')"));
    data::DataSet src;
    Source(src, {S(u"编码"), S(u"名称"), S(u"类别")}, {{S(u"C9"), S(u"中国人民"), S(u"01")}});
    const ImportFieldMap map = {{S(u"Id"), {}, {}, S(u"编码"), {}},
                                {S(u"Name"), {}, {}, S(u"名称"), {}},
                                {S(u"SortCode"), {}, {}, S(u"类别"), {}}};
    // The client's SortName is looked up from ClientSort 01 and py is derived from the name, as
    // for goods; FirstDate is filled although the map has no such column.
    EXPECT_EQ(run(src, map, false, true, S(u"Client")).inserted, 1);
    QSqlQuery q = conn->exec(S(u"select SortName, py, FirstDate from Client where Id = 'C9'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S(u"批发"));
    EXPECT_EQ(q.value(1).toString(), S(u"zgrm"));
    EXPECT_EQ(q.value(2).toString(), S(u"2026-03-09"));
    // A table name carrying a second statement ends with an error instead of being run.
    EXPECT_FALSE(run(src, map, false, true, S(u"Goods; drop table Goods")).error.isEmpty());
}

// The import checks a new row before writing it; each row gets the answer the goods or client
// dialog gives for the same values: the same refusal, or the same stored row.
TEST_F(ImportFixture, RowsAreRefusedOrStoredAsTheDialogWould) {
    // One case per check: a missing name, a missing code, an overlong code, a very large amount, a
    // blank name, and one accepted row for each table; Client codes count GBK bytes, not
    // characters.
    struct Case {
        const char16_t* table;
        const char16_t* code;
        const char16_t* name;
        const char16_t* amount;
        bool stored;
    };
    const Case cases[] = {
        {u"Goods", u"D1", u"", u"", false},
        {u"Goods", u"", u"无码", u"", false},
        {u"Goods", u"ABCDEFGHIJKLMNOP", u"长码", u"", false},
        {u"Goods", u"D2", u"贵货", u"2000000000000", false},
        {u"Goods", u"D3", u"中国结", u"3.14159", true},
        {u"Client", u"客户客户客户客户", u"长码", u"", false},  // 16 GBK bytes
        {u"Client", u"C1", u" ", u"", false},
        {u"Client", u"C2", u"中国人民", u"-12.5", true},
    };
    // Every column of the stored row except AutoId, with value and type name, so a number stored
    // as text also shows up; AutoId differs between the dialog's row and the import's.
    const auto stored = [this](const QString& table, const QString& code) {
        QSqlQuery q = conn->exec(S(u"select * from ") + table + S(u" where Id = ?"), {code});
        QStringList out;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i) != S(u"AutoId"))
                    out << q.record().fieldName(i) + u'=' + q.value(i).toString() + u':' +
                               QString::fromLatin1(q.value(i).typeName());
        return out;
    };
    int filler = 0;
    for (const Case& c : cases) {
        const QString table = S(c.table);
        const QString code = S(c.code);
        const QString amountColumn = table == S(u"Goods") ? S(u"InPrice") : S(u"FirstOwe");
        SCOPED_TRACE(table.toStdString() + ' ' + code.toStdString());

        data::DataSet dialogRows;
        // The dialog side: the table's rows, and a GoodsRecord or PartnerRecord saving one new row
        // from the case's values.
        dialogRows.load(*conn, S(u"select * from ") + table + S(u" order by Id"));
        RecordEditor editor(*conn, dialogRows, table);
        std::unique_ptr<MasterRecord> record;
        if (table == S(u"Goods"))
            record = std::make_unique<GoodsRecord>(*conn, dialogRows, editor);
        else
            record = std::make_unique<PartnerRecord>(*conn, dialogRows, editor,
                                                     PartnerRecord::Kind::Client);
        record->begin(RecordEditor::AddMode);
        dialogRows.setValue(S(u"Id"), code);
        dialogRows.setValue(S(u"Name"), S(c.name));
        // An empty amount leaves the column as the new row had it.
        if (!S(c.amount).isEmpty())
            dialogRows.setValue(amountColumn, S(c.amount).toDouble());
        msgs.clear();
        ASSERT_EQ(record->save(), c.stored);
        // The dialog's refusal is kept for comparison with the import's reason, and its stored row
        // is deleted so that the import can add the same code.
        const QString dialogSays = c.stored ? QString() : msgs.lastText();
        const QStringList dialogStored = stored(table, code);
        conn->exec(S(u"delete from ") + table + S(u" where Id = ?"), {code});

        // A row before it, so that the case goes through the insert kept from the first row.
        data::DataSet src;
        // The filler code F1, F2, … is new for every case, because filler rows are never deleted
        // and a repeated code would be skipped.
        Source(src, {S(u"编码"), S(u"名称"), S(u"金额")},
               {{QStringLiteral("F%1").arg(++filler), S(u"先行"), {}},
                {code, S(c.name), S(c.amount)}});
        const ImportFieldMap map = {{S(u"Id"), {}, {}, S(u"编码"), {}},
                                    {S(u"Name"), {}, {}, S(u"名称"), {}},
                                    {amountColumn, {}, {}, S(u"金额"), {}}};
        const ImportOutcome o = run(src, map, false, true, table);
        EXPECT_TRUE(o.error.isEmpty()) << o.error.toStdString();
        if (c.stored) {
            // Filler and case row are both inserted, with the same columns, values and types the
            // dialog stored.
            EXPECT_EQ(o.inserted, 2);
            EXPECT_TRUE(o.failures.isEmpty());
            EXPECT_EQ(stored(table, code), dialogStored);
        } else {
            EXPECT_EQ(o.inserted, 1);
            ASSERT_EQ(o.failures.size(), 1);
            // The case is row 2 of the file, after the filler, and fails with exactly the dialog's
            // message while the filler is still inserted.
            EXPECT_EQ(o.failures[0].row, 2);
            EXPECT_FALSE(dialogSays.isEmpty());
            EXPECT_EQ(o.failures[0].reason, dialogSays);
            EXPECT_TRUE(stored(table, code).isEmpty());
        }
    }
}

// A database error the checks could not foresee ends the whole import: nothing of it is kept and
// the row is named.
TEST_F(ImportFixture, UnexpectedDatabaseErrorKeepsNothing) {
    // The trigger aborts any insert of a code starting with Z, a failure no row check foresees.
    conn->exec(
        S(u"create trigger NoZ before insert on Goods when new.Id like 'Z%' "
          "begin select raise(abort, 'no Z'); end"));
    data::DataSet src;
    Source(src, {S(u"编码"), S(u"名称")},
           {{S(u"Y1"), S(u"苹果")}, {S(u"Z1"), S(u"梨")}, {S(u"Y2"), S(u"桃")}});
    const int before = count(S(u"select count(*) from Goods"));
    const ImportOutcome o = run(src, GoodsMap(), false);
    EXPECT_FALSE(o.committed);
    // Z1 is row 2; Y1 before it had been inserted, yet the count is unchanged and no transaction
    // is left open.
    EXPECT_TRUE(o.error.contains(S(u"第2行"))) << o.error.toStdString();
    EXPECT_EQ(count(S(u"select count(*) from Goods")), before);
    EXPECT_FALSE(conn->inTransaction());
}

TEST(ImportMap, SavedMapsComeBackAndDefaultsLeaveOutRowNumbers) {
    QTemporaryDir dir;
    // The template path is the given directory, a bmp folder, and form and grid names joined by
    // "-".
    const QString file = importmap::templateFile(dir.path(), S(u"FrmGoodsData"), S(u"DBGrid1"));
    EXPECT_TRUE(file.endsWith(S(u"/bmp/FrmGoodsData-DBGrid1")));
    // The ItemIndex entry is left out of the defaults, so two entries remain, in the order given.
    const ImportFieldMap map = importmap::defaults(
        {{S(u"ItemIndex"), S(u"序号")}, {S(u"Id"), S(u"编码")}, {S(u"Name"), S(u"名称, \"全\"")}});
    ASSERT_EQ(map.size(), 2);
    ImportFieldMap edited = map;
    edited[0].sourceField = S(u"货号");
    edited[1].preValue = S(u"前");
    edited[1].defaultValue = S(u"无名");
    // The caption holds a comma and double quotes, which the saved file must keep so that load
    // returns them intact.
    ASSERT_TRUE(importmap::save(file, edited));
    ImportFieldMap back;
    ASSERT_TRUE(importmap::load(file, &back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].sourceField, S(u"货号"));
    EXPECT_EQ(back[1].caption, S(u"名称, \"全\""));
    EXPECT_EQ(back[1].preValue, S(u"前"));
    EXPECT_EQ(back[1].defaultValue, S(u"无名"));

    ImportFieldMap matched = map;
    // Id is matched to the source "ID" despite the case difference, and the name entry to the
    // source equal to its caption.
    importmap::matchSources(matched, {S(u"名称, \"全\""), S(u"ID")});
    EXPECT_EQ(matched[0].sourceField, S(u"ID"));
    EXPECT_EQ(matched[1].sourceField, S(u"名称, \"全\""));
}

TEST(ImportTables, HeaderNamesRowsAndFileKinds) {
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(S(u"a.xlsx"));
    office::XlsxWriter w;
    ASSERT_TRUE(w.open(xlsx, S(u"Sheet1")));
    // The header is written on row index 1, row 2 of the sheet and the 2 passed below, with an
    // empty third column and a second "A".
    const QStringList header = {S(u"A"), S(u"B"), {}, S(u"A")};
    for (int c = 0; c < header.size(); ++c)
        if (!header[c].isEmpty())
            w.writeText(1, c, header[c]);
    w.writeText(2, 0, S(u"x"));
    w.writeNumber(2, 1, 2.5);
    w.writeText(2, 2, S(u"hidden"));
    // Row index 40 lies far past the estimate of 5 rows, after blank rows, and is still read.
    w.writeDate(40, 3, QDate(2005, 1, 1));  // beyond the estimated rows, after blank rows
    ASSERT_TRUE(w.close());
    data::DataSet t;
    const auto fieldNames = [&t] {
        QStringList names;
        for (const data::Field& f : t.fields())
            names << f.name;
        return names;
    };
    // The wizard's column count and one more are read, not every column the sheet has.
    ASSERT_TRUE(ImportExcelToMemTable(xlsx, 2, t, 5, 2, nullptr));
    EXPECT_EQ(fieldNames(), (QStringList{S(u"A"), S(u"B")}));
    // Count 0 reads one column, A.
    ASSERT_TRUE(ImportExcelToMemTable(xlsx, 2, t, 5, 0, nullptr));
    EXPECT_EQ(fieldNames(), (QStringList{S(u"A")}));
    // Count 3 reads all four; the blank header is dropped again and the second "A" becomes A1.
    ASSERT_TRUE(ImportExcelToMemTable(xlsx, 2, t, 5, 3, nullptr));
    EXPECT_EQ(fieldNames(), (QStringList{S(u"A"), S(u"B"), S(u"A1")}));
    ASSERT_EQ(t.recordCount(), 2);
    // The number cell 2.5 comes back as the text "2.5", and the date from row 40 is the second
    // record, under A1, as an ISO date text.
    EXPECT_EQ(t.valueAt(0, 1).toString(), S(u"2.5"));
    EXPECT_EQ(t.valueAt(1, 2).toString(), S(u"2005-01-01"));

    const QString dbf = dir.filePath(S(u"g.dbf"));
    office::DbfTable table;
    table.fields = {{S(u"CODE"), office::DbfField::Text},
                    {S(u"NAME"), office::DbfField::Text},
                    {S(u"PRICE"), office::DbfField::Number, 0, 2}};
    table.rows = {{S(u"D1"), S(u"铅笔"), 1.25}};
    ASSERT_TRUE(office::writeDbf(dbf, table));
    ASSERT_TRUE(ImportDbfToMemTable(dbf, t));
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.valueAt(0, S(u"NAME")).toString(), S(u"铅笔"));
    EXPECT_EQ(t.valueAt(0, S(u"PRICE")).toString(), S(u"1.25"));

    QString error;
    // A dBase file given to the spreadsheet reader fails with an error text and leaves the table
    // with no fields, not the previous file's.
    EXPECT_FALSE(ImportExcelToMemTable(dbf, 1, t, 30, 20, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(t.fieldCount(), 0);
}

// A process killed in the middle of an import leaves none of its rows: the rows written so far
// belong to the one open transaction, which SQLite rolls back from its journal.
TEST_F(ImportFixture, KilledImportLeavesNothingBehind) {
    data::DataSet src;
    QList<QStringList> lines;
    // Twenty rows, so the exit at row 15 comes with rows already written and more still to go.
    for (int i = 1; i <= 20; ++i)
        lines.append({QStringLiteral("K%1").arg(i), S(u"苹果")});
    Source(src, {S(u"编码"), S(u"名称")}, lines);
    // The import runs in a forked child that exits abruptly mid-run; the parent then checks the
    // shared database file.
    const pid_t child = fork();
    if (child == 0) {
        ImportRunner runner(*conn, S(u"Goods"));
        // Progress is reported per row, so row 15 stops the child with earlier rows written into
        // the open transaction.
        runner.progress = [](int row, int) {
            if (row == 15)
                _exit(3);  // as a kill would: no rollback, no clean-up
        };
        runner.run(src, GoodsMap(), false);
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    // The parent waits and checks that the child ended through the exit at row 15 (code 3), not by
    // finishing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id like 'K%'")), 0);
    // SQLite's own check shows the file left consistent after the abandoned transaction.
    EXPECT_EQ(scalar(S(u"pragma integrity_check")).toString(), S(u"ok"));
}

// A file may name the category instead of coding it: the name finds the category; a name that
// finds none, or several, or another category than the code, is listed and never dropped.
TEST_F(ImportFixture, CategoryNamesFindTheirCategoryOrTheRowIsListed) {
    // Two categories share the name 干果, so that name cannot pick one.
    conn->exec(
        S(u"insert into GoodsSort (sKey, SortName, ParentKey) values "
          "('0002', '干果', '00'), ('0003', '干果', '00')"));
    data::DataSet src;
    Source(src, {S(u"编码"), S(u"名称"), S(u"类别名"), S(u"类别")},
           {{S(u"N1"), S(u"苹果"), S(u"水果"), {}},
            {S(u"N2"), S(u"榴莲"), S(u"热带水果"), {}},
            {S(u"N3"), S(u"核桃"), S(u"干果"), {}},
            {S(u"N4"), S(u"梨"), S(u"干果"), S(u"0001")},
            {S(u"N5"), S(u"桃"), S(u"水果"), S(u"0001")}});
    ImportFieldMap map = {{S(u"Id"), S(u"商品编码"), {}, S(u"编码"), {}},
                          {S(u"Name"), S(u"商品名称"), {}, S(u"名称"), {}},
                          {S(u"SortName"), S(u"类别名称"), {}, S(u"类别名"), {}},
                          {S(u"SortCode"), S(u"商品类别"), {}, S(u"类别"), {}}};
    // N2 names no category, N3 names two, and N4's name belongs to 0002 or 0003 while its code is
    // 0001; N1 is found by name, and N5's name and code agree.
    const ImportOutcome o = run(src, map, false);
    ASSERT_EQ(o.failures.size(), 3);
    EXPECT_EQ(o.failures[0].row, 2);
    EXPECT_EQ(o.failures[0].column, S(u"类别名"));
    EXPECT_EQ(o.failures[0].reason, S(u"类别热带水果不存在"));
    EXPECT_EQ(o.failures[1].row, 3);
    EXPECT_TRUE(o.failures[1].reason.contains(S(u"类别编码")))
        << o.failures[1].reason.toStdString();
    EXPECT_EQ(o.failures[2].row, 4);
    // The reason names the code's own category, 水果, beside the name from the file.
    EXPECT_EQ(o.failures[2].reason, S(u"类别干果与类别编码0001(水果)不符"));
    EXPECT_EQ(goods(S(u"N1"), S(u"SortCode, SortName")), S(u"0001|水果"));
    EXPECT_EQ(goods(S(u"N5"), S(u"SortCode, SortName")), S(u"0001|水果"));
    EXPECT_EQ(goods(S(u"N2"), S(u"Id")), S(u"<none>"));

    // Only the name mapped: an existing row takes the category the file names.
    data::DataSet again;
    Source(again, {S(u"编码"), S(u"名称"), S(u"类别名")}, {{S(u"N1"), S(u"苹果"), S(u"热带")}});
    conn->exec(
        S(u"insert into GoodsSort (sKey, SortName, ParentKey) values ('0004', '热带', '00')"));
    // Drops the SortCode entry, so the name alone chooses the category.
    map.removeLast();
    // With overwrite, the existing N1 moves to 0004, since 热带 now names exactly one category.
    EXPECT_TRUE(run(again, map, true).failures.isEmpty());
    EXPECT_EQ(goods(S(u"N1"), S(u"SortCode, SortName")), S(u"0004|热带"));
}

// A price list in Excel's "2 decimals, red negatives" format imports its prices as numbers.
TEST_F(ImportFixture, PricesInAColouredNumberFormatImportAsNumbers) {
    QTemporaryDir files;
    const QString xlsx = files.filePath(S(u"prices.xlsx"));
    office::XlsxWriter w;
    ASSERT_TRUE(w.open(xlsx, S(u"价格")));
    office::XlsxCellStyle red;
    // A format with a positive section and a red negative section, stored as the cell's style.
    red.numberFormat = S(u"0.00;[Red]\\-0.00");
    const int style = w.addStyle(red);
    w.writeText(0, 0, S(u"编码"));
    w.writeText(0, 1, S(u"名称"));
    w.writeText(0, 2, S(u"进价"));
    w.writeText(1, 0, S(u"P1"));
    w.writeText(1, 1, S(u"梨"));
    w.writeNumber(1, 2, 3.45, style);
    ASSERT_TRUE(w.close());
    data::DataSet src;
    QString error;
    ASSERT_TRUE(ImportExcelToMemTable(xlsx, 1, src, 30, 20, &error)) << error.toStdString();
    EXPECT_EQ(src.valueAt(0, S(u"进价")).toString(), S(u"3.45"));
    // The first four GoodsMap entries are Id, Name, Unit and InPrice; the sheet has no 单位 column,
    // so only Unit's default applies.
    const ImportOutcome o = run(src, GoodsMap().mid(0, 4), false);
    EXPECT_TRUE(o.failures.isEmpty());
    EXPECT_EQ(goods(S(u"P1"), S(u"InPrice")), S(u"3.45"));
}

// A formula whose file kept no computed value is named, never imported as a blank; a number
// field's junk in a dBase file is listed with its row, never read as 0.
TEST_F(ImportFixture, FormulasWithoutValuesAndNumberJunkAreNamed) {
    data::DataSet t;
    QString error;
    const QString formulas = S(u"" JXC_SOURCE_DIR "/tests/fixtures/import/formulas-1904.xlsx");
    // The reader returns false when a formula kept no value, naming E2 but not D2.
    EXPECT_FALSE(ImportExcelToMemTable(formulas, 1, t, 30, 20, &error));
    EXPECT_TRUE(error.contains(S(u"E2"))) << error.toStdString();
    EXPECT_FALSE(error.contains(S(u"D2")));
    // The same from an .xls whose text formula kept no text.
    const QString xls = S(u"" JXC_SOURCE_DIR "/tests/fixtures/import/formulas.xls");
    EXPECT_FALSE(ImportExcelToMemTable(xls, 1, t, 30, 20, &error));
    EXPECT_TRUE(error.contains(S(u"C2"))) << error.toStdString();
    EXPECT_FALSE(error.contains(S(u"B2")));

    QTemporaryDir files;
    const QString dbf = files.filePath(S(u"junk.dbf"));
    office::DbfTable table;
    table.fields = {{S(u"CODE"), office::DbfField::Text},
                    {S(u"NAME"), office::DbfField::Text},
                    {S(u"PRICE"), office::DbfField::Text, 8}};
    table.rows = {{S(u"J1"), S(u"桃"), S(u"2.5")}, {S(u"J2"), S(u"李"), S(u"2,5元")}};
    ASSERT_TRUE(office::writeDbf(dbf, table));
    QFile f(dbf);  // the price field becomes a number field, as another program would write
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A dBase header is 32 bytes, followed by 32 bytes per field description, whose type letter
    // sits at offset 11: 32 + 2 × 32 + 11 = 107 is the type of the third field, PRICE.
    f.seek(32 + 2 * 32 + 11);
    f.write("N");
    f.close();
    ASSERT_TRUE(ImportDbfToMemTable(dbf, t, &error)) << error.toStdString();
    const ImportFieldMap map = {{S(u"Id"), {}, {}, S(u"CODE"), {}},
                                {S(u"Name"), {}, {}, S(u"NAME"), {}},
                                {S(u"InPrice"), {}, {}, S(u"PRICE"), {}}};
    const ImportOutcome o = run(t, map, false);
    // J2's "2,5元" is no number and is listed at row 2, while J1's "2.5" is stored.
    ASSERT_EQ(o.failures.size(), 1);
    EXPECT_EQ(o.failures[0].row, 2);
    EXPECT_EQ(o.failures[0].reason, S(u"2,5元不是有效的数字"));
    EXPECT_EQ(goods(S(u"J1"), S(u"InPrice")), S(u"2.5"));
}

namespace {
QString ImportFixtureFile(const char* name) {
    // Fixture files sit under the source tree, whose path the build provides as JXC_SOURCE_DIR.
    return QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/import/") + QLatin1String(name);
}
}  // namespace

// openpyxl keeps no value for a formula and xlsxwriter keeps 0 in a book to be computed on
// opening: the goods import names the cell instead of storing 售价 0.
TEST_F(ImportFixture, FormulasOfOtherWritersAreNamedNotStoredAsZero) {
    for (const char* file : {"openpyxl-formula.xlsx", "xlsxwriter-formula.xlsx"}) {
        data::DataSet t;
        QString error;
        // Both books are refused, naming the formula cell D2 but not D3.
        EXPECT_FALSE(ImportExcelToMemTable(ImportFixtureFile(file), 1, t, 30, 20, &error)) << file;
        EXPECT_TRUE(error.contains(S(u"D2"))) << error.toStdString();
        EXPECT_FALSE(error.contains(S(u"D3"))) << error.toStdString();
    }
}

// A barcode kept as a number under a format of zeros is stored as the sheet shows it.
TEST_F(ImportFixture, BarcodesKeepTheLeadingZeroOfTheirFormat) {
    data::DataSet t;
    QString error;
    ASSERT_TRUE(
        ImportExcelToMemTable(ImportFixtureFile("barcode-zeros.xlsx"), 1, t, 30, 20, &error))
        << error.toStdString();
    // Name has no source field, so every row gets the default 商品.
    const ImportFieldMap map = {{S(u"Id"), {}, {}, S(u"编码"), {}},
                                {S(u"Name"), {}, {}, {}, S(u"商品")},
                                {S(u"Barcode"), {}, {}, S(u"条码"), {}}};
    const ImportOutcome o = run(t, map, false);
    EXPECT_TRUE(o.failures.isEmpty());
    // The leading zero shown by the cell's format is kept; a thirteen-digit code without one stays
    // as it is.
    EXPECT_EQ(goods(S(u"G001"), S(u"Barcode")), S(u"0690123456789"));
    EXPECT_EQ(goods(S(u"G002"), S(u"Barcode")), S(u"6901234567892"));
}

// A NUL in a csv cell lists its row; the other rows import.
TEST_F(ImportFixture, ControlCharactersInACellListTheRow) {
    data::DataSet t;
    QString error;
    // A .csv file goes through the same reader as the workbooks.
    ASSERT_TRUE(ImportExcelToMemTable(ImportFixtureFile("nul-in-cell.csv"), 1, t, 30, 20, &error))
        << error.toStdString();
    const ImportFieldMap map = {{S(u"Id"), {}, {}, S(u"编码"), {}},
                                {S(u"Name"), {}, {}, S(u"名称"), {}},
                                {S(u"Unit"), {}, {}, S(u"单位"), {}}};
    const ImportOutcome o = run(t, map, false);
    ASSERT_EQ(o.failures.size(), 1);
    EXPECT_EQ(o.failures[0].row, 2);
    EXPECT_EQ(o.failures[0].column, S(u"名称"));
    EXPECT_TRUE(o.failures[0].reason.contains(S(u"控制字符")))
        << o.failures[0].reason.toStdString();
    EXPECT_EQ(goods(S(u"G001"), S(u"Name")), S(u"苹果"));
    // G002, the row with the control character, is left out, while G001 imports.
    EXPECT_EQ(count(S(u"select count(*) from Goods where Id = 'G002'")), 0);
}

// The first visible sheet is read unless another is asked for; the hidden one is not offered.
TEST_F(ImportFixture, WorkbooksReadTheirFirstVisibleSheetOrTheOneAskedFor) {
    for (const char* file : {"hidden-first-sheet.xlsx", "hidden-first-sheet.xls"}) {
        data::DataSet t;
        QString error;
        // SheetChoice serves as input (wanted) and as output (the visible sheet names and the one
        // read).
        SheetChoice sheet;
        ASSERT_TRUE(
            ImportExcelToMemTable(ImportFixtureFile(file), 1, t, 30, 20, &error, {}, &sheet))
            << error.toStdString();
        // The hidden sheet is absent from the visible list, and the first visible one, 商品, is read
        // when nothing is asked for.
        EXPECT_EQ(sheet.visible, (QStringList{S(u"商品"), S(u"供应商")})) << file;
        EXPECT_EQ(sheet.read, S(u"商品"));
        ASSERT_EQ(t.recordCount(), 1) << file;
        EXPECT_EQ(t.valueAt(0, S(u"名称")).toString(), S(u"苹果"));
        sheet.wanted = S(u"供应商");
        ASSERT_TRUE(
            ImportExcelToMemTable(ImportFixtureFile(file), 1, t, 30, 20, &error, {}, &sheet));
        EXPECT_EQ(sheet.read, S(u"供应商"));
        EXPECT_EQ(t.recordCount(), 2) << file;
        sheet.wanted = S(u"说明");  // hidden: the first visible one instead
        ASSERT_TRUE(
            ImportExcelToMemTable(ImportFixtureFile(file), 1, t, 30, 20, &error, {}, &sheet));
        EXPECT_EQ(sheet.read, S(u"商品"));
    }
    QTemporaryDir maps;
    const QString map = maps.filePath(S(u"map"));
    // A map file can also record a sheet name, which load returns with the entries.
    ASSERT_TRUE(importmap::save(map, GoodsMap(), nullptr, S(u"供应商")));
    ImportFieldMap read;
    QString sheet;
    ASSERT_TRUE(importmap::load(map, &read, &sheet));
    EXPECT_EQ(sheet, S(u"供应商"));
    EXPECT_EQ(read.size(), GoodsMap().size());
}
