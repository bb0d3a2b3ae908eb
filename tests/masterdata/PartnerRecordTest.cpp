/*
 * Exercises PartnerRecord for suppliers and clients by running most tests once over each entry of
 * kSides. Each entry gives the partner kind, its master table, the tables that name a partner in a
 * column called after that table, and the noun that the messages use. PartnerFixture::use inserts
 * two partners, C009 and A, reloads the rows and builds a fresh RecordEditor over them. A
 * PartnerRecord is then built over the connection, the rows and that editor, and each case calls
 * begin, sets columns, calls save or saveAndAdd, and then reads the messages, the current code and
 * the stored rows.
 */
#include "MasterFixture.h"
#include "masterdata/PartnerRecord.h"

namespace {
using Kind = PartnerRecord::Kind;

struct Side {
    Kind kind;
    QString table;
    QStringList references;  // tables whose column <table> names the partner
    QString noun;
};

// The order of each references list matters to the delete test: index 0 must be a bill that keeps
// a partner, and indexes 2 and 3 must be tables that do not. MonAccount appears on both sides.
const Side kSides[] = {
    {Kind::Supplier,
     QStringLiteral("Supplier"),
     {QStringLiteral("GoodsIn"), QStringLiteral("GoodsInOrder"), QStringLiteral("GoodsInT"),
      QStringLiteral("GoodsPay"), QStringLiteral("MonAccount"), QStringLiteral("SupplierPrice")},
     QStringLiteral("供应商")},
    {Kind::Client,
     QStringLiteral("Client"),
     {QStringLiteral("GoodsOut"), QStringLiteral("GoodsOutOrder"), QStringLiteral("GoodsOutT"),
      QStringLiteral("GoodsGet"), QStringLiteral("MonAccount"), QStringLiteral("ClientPrice")},
     QStringLiteral("客户")},
};

class PartnerFixture : public MasterFixture {
protected:
    // Inserts without clearing first, so each pass must work on its own table or clear what it
    // left. C009 has category 01 with amounts 100 and 20, while A has no category; once loaded by
    // Id, A comes first.
    void use(const Side& side) {
        conn->exec(QStringLiteral("insert into ") + side.table +
                   QStringLiteral(" (Id, Name, SortCode, SortName, FirstOwe, Balance) values "
                                  "('C009', '利民商店', '01', '零售', 100, 20), "
                                  "('A', '华东五金', null, null, 0, 0)"));
        load(side.table);
        // A new editor replaces the old one on each call, so a PartnerRecord has to be built after
        // use, over the current editor.
        editor = std::make_unique<RecordEditor>(*conn, rows, side.table);
    }
    std::unique_ptr<RecordEditor> editor;
};
}  // namespace

TEST_F(PartnerFixture, ChecksBeforeSavingNameThePartner) {
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.table.toStdString());
        use(side);
        PartnerRecord p(*conn, rows, *editor, side.kind);
        struct Case {
            RecordEditor::Mode mode;
            QString code;
            QString message;
            QString codeAfter;
        };
        // A duplicate code typed in add mode is kept for a client but emptied for a supplier, and
        // the cases encode that difference.
        const bool clientKeeps = side.kind == Kind::Client;
        const QString dup =
            QStringLiteral("该") + side.noun + QStringLiteral("已有重码！请重新录入");
        // "c009" is refused as a duplicate of C009, so the duplicate check ignores case. In edit
        // mode, renaming C009 to the existing A is refused and the code is emptied.
        const QList<Case> cases = {
            {RecordEditor::AddMode, QString(), side.noun + QStringLiteral("编码和名称必须填写！"),
             QString()},
            // Fifteen GBK bytes pass the length check, sixteen do not (a Chinese character is two).
            {RecordEditor::AddMode, QStringLiteral("供应商一二三四XY"),
             side.noun + QStringLiteral("编码不能超过15位！"), QStringLiteral("供应商一二三四XY")},
            {RecordEditor::AddMode, QStringLiteral("c009"), dup,
             clientKeeps ? QStringLiteral("c009") : QString()},
            {RecordEditor::EditMode, QStringLiteral("A"), dup, QString()},
        };
        // Each case starts again on C009 with no messages, so texts holds only this case's
        // message. Cancelling discards the half-made edit before the next case begins.
        for (const Case& c : cases) {
            msgs.clear();
            goTo(QStringLiteral("C009"));
            p.begin(c.mode);
            set(QStringLiteral("Id"), c.code);
            set(QStringLiteral("Name"), QStringLiteral("新名"));
            EXPECT_FALSE(p.save()) << c.code.toStdString();
            EXPECT_EQ(msgs.texts(), QStringList{c.message}) << c.code.toStdString();
            EXPECT_EQ(p.code(), c.codeAfter) << c.code.toStdString();
            editor->cancel();
        }
        // No refused save left a row behind.
        EXPECT_EQ(count(QStringLiteral("select count(*) from ") + side.table +
                        QStringLiteral(" where Name = '新名'")),
                  0);
        // Fifteen bytes are accepted.
        p.begin(RecordEditor::AddMode);
        set(QStringLiteral("Id"), QStringLiteral("供应商一二三四5"));
        set(QStringLiteral("Name"), QStringLiteral("新名"));
        // The byte counts, worked through: seven Chinese characters make 14 bytes, so "XY" brings
        // the code to 16 and is refused, while "5" brings it to 15 and is accepted.
        EXPECT_TRUE(p.save());
    }
}

TEST_F(PartnerFixture, ANewPartnerGetsDefaultsTheBusinessDateAndSearchCodes) {
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.table.toStdString());
        use(side);
        PartnerRecord p(*conn, rows, *editor, side.kind);
        // The true argument asks for a proposed code; it is expected to be C010, one past C009.
        p.begin(RecordEditor::AddMode, true);
        EXPECT_EQ(p.code(), QStringLiteral("C010"));
        EXPECT_EQ(rows.value(QStringLiteral("FirstOwe")).toDouble(), 0.0);
        set(QStringLiteral("Name"), QStringLiteral("中国人民"));
        set(QStringLiteral("FirstOwe"), QString());  // an emptied amount box
        p.category = {QStringLiteral("0102"), QStringLiteral("批发")};
        // Saving fills FirstDate from Login().SysDate and fills py and wb from the name 中国人民. It
        // takes SortCode and SortName from p.category, and it stores 0 for the emptied FirstOwe.
        ASSERT_TRUE(p.save());
        QSqlQuery q = conn->exec(QStringLiteral("select FirstDate, py, wb, SortCode, SortName, "
                                                "FirstOwe, Balance, IsStop from ") +
                                 side.table + QStringLiteral(" where Id = 'C010'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-03-09"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("zgrm"));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("klwn"));
        EXPECT_EQ(q.value(3).toString(), QStringLiteral("0102"));
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("批发"));
        // Columns 5 to 7 are FirstOwe, Balance and IsStop, and each must be stored as 0 rather
        // than null.
        for (int i = 5; i <= 7; ++i) {
            EXPECT_FALSE(q.value(i).isNull()) << i;
            EXPECT_EQ(q.value(i).toInt(), 0) << i;
        }
        // Editing keeps the opening date.
        Login().SysDate = QDate(2026, 4, 1);
        goTo(QStringLiteral("C010"));
        p.begin(RecordEditor::EditMode);
        // Reloads the category from the current row, so that the save writes SortCode 0102 back
        // rather than an empty category.
        p.loadCategory();
        set(QStringLiteral("Tel"), QStringLiteral("123"));
        ASSERT_TRUE(p.save());
        // "2026-03-09" joined with "0102" shows that neither the opening date nor the category
        // changed under the new business date.
        EXPECT_EQ(scalar(QStringLiteral("select FirstDate || SortCode from ") + side.table +
                         QStringLiteral(" where Id = 'C010'"))
                      .toString(),
                  QStringLiteral("2026-03-090102"));
        // The date is restored and the table emptied before the proposal check and before the next
        // side's pass.
        Login().SysDate = QDate(2026, 3, 9);
        conn->exec(QStringLiteral("delete from ") + side.table);
        load(side.table);
        p.begin(RecordEditor::AddMode, true);  // an empty table proposes nothing
        EXPECT_TRUE(p.code().isEmpty());
        // The add begun on the empty table is cancelled, so nothing is saved.
        editor->cancel();
    }
}

TEST_F(PartnerFixture, RenameRewritesTheBillsPricesAndMonthlyDebts) {
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.table.toStdString());
        use(side);
        for (const QString& t : side.references)
            refer(t, side.table, QStringLiteral("A"));
        // A partner of the other side with the same code keeps it.
        const QString other =
            side.kind == Kind::Supplier ? QStringLiteral("Client") : QStringLiteral("Supplier");
        // refer fills the row's other required or text-key columns with X values, so this row's
        // own-side column never holds A. The counts of one below therefore stay exact.
        refer(QStringLiteral("MonAccount"), other, QStringLiteral("A"));

        PartnerRecord p(*conn, rows, *editor, side.kind);
        goTo(QStringLiteral("A"));
        p.begin(RecordEditor::EditMode);
        set(QStringLiteral("Id"), QStringLiteral("B"));
        ASSERT_TRUE(p.save());
        for (const QString& t : side.references) {
            EXPECT_EQ(named(t, side.table, QStringLiteral("B")), 1) << t.toStdString();
            EXPECT_EQ(named(t, side.table, QStringLiteral("A")), 0) << t.toStdString();
        }
        EXPECT_EQ(named(QStringLiteral("MonAccount"), other, QStringLiteral("A")), 1);

        // A failure anywhere in the cascade undoes the whole save.
        conn->exec(
            QStringLiteral("create trigger NoRename before update on MonAccount "
                           "begin select raise(abort, 'refused'); end"));
        goTo(QStringLiteral("B"));
        p.begin(RecordEditor::EditMode);
        set(QStringLiteral("Id"), QStringLiteral("C"));
        // The trigger aborts every update on MonAccount, and MonAccount is one of the referring
        // tables.
        EXPECT_FALSE(p.save());
        EXPECT_EQ(msgs.lastText(), QStringLiteral("存盘失败！"));
        editor->cancel();
        // The partner row itself is still B, so its own update was rolled back together with the
        // cascade.
        EXPECT_EQ(named(side.table, QStringLiteral("Id"), QStringLiteral("B")), 1);
        for (const QString& t : side.references)
            EXPECT_EQ(named(t, side.table, QStringLiteral("B")), 1) << t.toStdString();

        // Saving without a new code runs no update (the trigger would refuse one).
        goTo(QStringLiteral("B"));
        p.begin(RecordEditor::EditMode);
        set(QStringLiteral("Name"), QStringLiteral("改名"));
        // The name-only save succeeds while the trigger is still in place.
        EXPECT_TRUE(p.save());
        conn->exec(QStringLiteral("drop trigger NoRename"));
        // MonAccount is shared by both sides, so without this clean-up the second pass would find
        // the first pass's rows and its counts of one would fail.
        for (const QString& t : side.references)
            conn->exec(QStringLiteral("delete from ") + t);
        conn->exec(QStringLiteral("delete from ") + side.table);
    }
}

TEST_F(PartnerFixture, CopyOfThePartnerSavedLast) {
    // kSides[1] is the client side.
    const Side& side = kSides[1];
    use(side);
    PartnerRecord p(*conn, rows, *editor, side.kind);
    p.begin(RecordEditor::AddMode, true);
    set(QStringLiteral("Name"), QStringLiteral("新华书店"));
    set(QStringLiteral("FirstOwe"), 300);
    set(QStringLiteral("BeliveSum"), 5000);
    set(QStringLiteral("Tel"), QStringLiteral("88776655"));
    set(QStringLiteral("IsStop"), true);
    p.category = {QStringLiteral("02"), QStringLiteral("批发")};
    // Saves C010 and starts a new record with the proposal C011. The new record copies the name,
    // the amounts, the phone and the category, but IsStop is set back to false.
    ASSERT_TRUE(p.saveAndAdd(true, true));
    EXPECT_EQ(p.code(), QStringLiteral("C011"));
    EXPECT_EQ(rows.text(QStringLiteral("Name")), QStringLiteral("新华书店"));
    EXPECT_EQ(rows.value(QStringLiteral("FirstOwe")).toDouble(), 300.0);
    EXPECT_EQ(rows.value(QStringLiteral("BeliveSum")).toDouble(), 5000.0);
    EXPECT_EQ(rows.text(QStringLiteral("Tel")), QStringLiteral("88776655"));
    EXPECT_FALSE(rows.value(QStringLiteral("IsStop")).toBool());
    EXPECT_EQ(p.category.name, QStringLiteral("批发"));

    // Without the copy: opening amount and credit limit 0, no category.
    set(QStringLiteral("Name"), QStringLiteral("新华二店"));
    // The previous save moved the current code to C011. This save stores 新华二店 and starts a blank
    // record.
    ASSERT_TRUE(p.saveAndAdd(false, false));
    EXPECT_EQ(rows.value(QStringLiteral("FirstOwe")).toDouble(), 0.0);
    EXPECT_EQ(rows.value(QStringLiteral("BeliveSum")).toDouble(), 0.0);
    EXPECT_TRUE(p.category.code.isEmpty());
    EXPECT_TRUE(rows.text(QStringLiteral("Tel")).isEmpty());
}

// use is not called, so the partner tables are empty and P1 exists only in the referring rows.
TEST_F(PartnerFixture, DeleteIsRefusedOnlyWhileATradeBillNamesThePartner) {
    for (const Side& side : kSides) {
        SCOPED_TRACE(side.table.toStdString());
        const QList<DeleteCheck> checks = PartnerRecord::deleteChecks(side.kind);
        // Payments, receipts and returns do not keep a partner.
        refer(side.references[2], side.table, QStringLiteral("P1"));
        refer(side.references[3], side.table, QStringLiteral("P1"));
        // Only references 2 and 3 name P1 so far, and these do not keep a partner.
        EXPECT_TRUE(canDelete(*conn, checks, QStringLiteral("P1")));
        refer(side.references[0], side.table, QStringLiteral("P1"));
        // The refusal for "p1" after references[0] names "P1" shows that the delete check ignores
        // case.
        EXPECT_FALSE(canDelete(*conn, checks, QStringLiteral("p1")));
        EXPECT_EQ(msgs.lastText(),
                  QStringLiteral("该") + side.noun + QStringLiteral("还有业务数据,不能删除!"));
    }
}
