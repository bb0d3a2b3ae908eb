/*
 * Tests the Fare, OtherType and BriefSet code lists and the currency list, each edited through a
 * RecordEditor over rows loaded by MasterFixture and checked by its record class. A new entry
 * whose text repeats an existing one is refused with a message and its code box is emptied, while
 * an edit may take another row's text. The currency list also needs a rate, and its duplicate
 * check ignores case.
 */
#include "MasterFixture.h"
#include "masterdata/CodeListRecord.h"
#include "masterdata/MoneySortRecord.h"

namespace {
using Kind = CodeListRecord::Kind;
}

TEST_F(MasterFixture, TextListsRefuseANewRepeatButLetAnEditRepeat) {
    struct Family {
        Kind kind;
        const char* required;  // the refusal of an empty entry; none for fee items
        const char* duplicate;
    };
    const Family families[] = {
        {Kind::Fare, nullptr, "该费用已重复！请重新录入"},
        {Kind::OtherType, "支付方式和类型必须填写！", "该支付方式已重复！请重新录入"},
        {Kind::BriefSet, "摘要名称必须填写！", "该摘要名称已重复！请重新录入"},
    };
    for (const Family& f : families) {
        const QString table = CodeListRecord::tableOf(f.kind);
        SCOPED_TRACE(table.toStdString());
        // Every table starts with the same two entries; OtherType rows also need a type, so the
        // seeded rows are given one.
        conn->exec(QStringLiteral("insert into ") + table +
                   QStringLiteral(" (Id) values ('运费'), ('杂费')"));
        if (f.kind == Kind::OtherType)
            conn->exec(QStringLiteral("update OtherType set Type = '支出'"));
        load(table);
        RecordEditor editor(*conn, rows, table, QStringLiteral("AutoId"));
        CodeListRecord r(*conn, rows, editor, f.kind);
        const bool hasType = f.kind == Kind::OtherType;

        r.begin(RecordEditor::AddMode);
        msgs.clear();
        if (f.required) {
            // An empty new entry is refused with the family's required-field message; Fare has
            // none and saves empty, as the next test shows.
            EXPECT_FALSE(r.save());
            EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(f.required)});
        }
        if (hasType) {  // a text without its type
            msgs.clear();
            set(QStringLiteral("Id"), QStringLiteral("租金"));
            EXPECT_FALSE(r.save());
            EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(f.required)});
            set(QStringLiteral("Type"), QStringLiteral("收入"));
        }
        msgs.clear();
        set(QStringLiteral("Id"), QStringLiteral("运费"));
        // Leaving the code box on a taken text refuses it and clears the box.
        EXPECT_FALSE(r.checkCode());
        EXPECT_TRUE(r.code().isEmpty());
        set(QStringLiteral("Id"), QStringLiteral("运费"));
        EXPECT_FALSE(r.save());
        // msgs was cleared before checkCode, so the list holds two copies of the duplicate
        // message: one from checkCode and one from save repeating the check.
        EXPECT_EQ(msgs.texts(), QStringList(2, QString::fromUtf8(f.duplicate)));
        EXPECT_TRUE(r.code().isEmpty());
        set(QStringLiteral("Id"), QStringLiteral("邮费"));
        ASSERT_TRUE(r.save());

        // An edit may take another entry's text; only its own row changes.
        goTo(QStringLiteral("杂费"));
        r.begin(RecordEditor::EditMode);
        set(QStringLiteral("Id"), QStringLiteral("运费"));
        EXPECT_TRUE(r.checkCode());
        ASSERT_TRUE(r.save());
        // 杂费 became 运费, so two rows carry 运费, while the 邮费 added before is untouched.
        EXPECT_EQ(named(table, QStringLiteral("Id"), QStringLiteral("运费")), 2);
        EXPECT_EQ(named(table, QStringLiteral("Id"), QStringLiteral("邮费")), 1);
    }
}

TEST_F(MasterFixture, FeeItemsMayBeSavedWithoutAText) {
    load(QStringLiteral("Fare"));
    RecordEditor editor(*conn, rows, QStringLiteral("Fare"), QStringLiteral("AutoId"));
    CodeListRecord r(*conn, rows, editor, Kind::Fare);
    r.begin(RecordEditor::AddMode);
    EXPECT_TRUE(r.save());
    // No message was raised, not even a required-field one.
    EXPECT_TRUE(msgs.requests().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Fare")), 1);
}

TEST_F(MasterFixture, CurrencyNeedsItsRateAndANewName) {
    conn->exec(QStringLiteral("insert into MoneySort (Id, ExRate) values ('USD', 7.1)"));
    load(QStringLiteral("MoneySort"));
    RecordEditor editor(*conn, rows, QStringLiteral("MoneySort"));
    MoneySortRecord m(*conn, rows, editor);
    m.begin(RecordEditor::AddMode);
    set(QStringLiteral("Id"), QStringLiteral("EUR"));
    // A currency without a rate is refused even with a new name.
    EXPECT_FALSE(m.save());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("币种和汇率必须填写！"));
    set(QStringLiteral("Id"), QStringLiteral("usd"));
    set(QStringLiteral("ExRate"), 7.2);
    // "usd" clashes with the stored "USD", so the check ignores case; the refusal empties the code
    // box.
    EXPECT_FALSE(m.save());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该币种已重复！请重新录入"));
    EXPECT_TRUE(m.code().isEmpty());
    set(QStringLiteral("Id"), QStringLiteral("EUR"));
    ASSERT_TRUE(m.save());
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("select ExRate from MoneySort where Id = 'EUR'")).toDouble(), 7.2);
    // A zero rate is a rate.
    goTo(QStringLiteral("USD"));
    m.begin(RecordEditor::EditMode);
    set(QStringLiteral("ExRate"), 0);
    // The edit saves with a rate of 0, unlike the missing rate refused above.
    EXPECT_TRUE(m.save());
}
