/*
 * Tests GoodsRecord over a Goods table seeded with A01 and SP0099 and edited through the fixture's
 * RecordEditor. They check the refusals of save() and checkCode() and what each leaves in the code
 * box, and the code proposed for a new item from the largest existing code. They also check the
 * derived columns save() writes and a code rename through the tables in kGoodsReferences, undone
 * whole when any update fails. Save-and-add with and without copying, and the stock check that
 * blocks deletion, complete the set.
 */
#include "MasterFixture.h"
#include "masterdata/GoodsRecord.h"

namespace {
// Every table that refers to an item by its GoodsId; a code rename must reach each of them, and
// the failing-rename test puts a refusing trigger on the last one, SupplierPrice.
const QStringList kGoodsReferences = {
    QStringLiteral("DetailGsIn"),     QStringLiteral("DetailGsInT"),
    QStringLiteral("DetailGsO"),      QStringLiteral("DetailGsOutT"),
    QStringLiteral("DetailGsM"),      QStringLiteral("DetailGsC"),
    QStringLiteral("DetailOtherIn"),  QStringLiteral("DetailOtherOut"),
    QStringLiteral("DetailChgPrice"), QStringLiteral("DetailInOrder"),
    QStringLiteral("DetailOutOrder"), QStringLiteral("FirstStock"),
    QStringLiteral("GsInOutDlt"),     QStringLiteral("GoodsStock"),
    QStringLiteral("ClientPrice"),    QStringLiteral("SupplierPrice"),
};

class GoodsFixture : public MasterFixture {
protected:
    // SP0099 gives the proposal test a code with a digit tail, and A01 is the row the validation
    // cases start on; load() then reads both into rows.
    void SetUp() override {
        conn->execScript(QStringLiteral(
            "insert into Goods (Id, Name, SortCode, SortName, Supplier, SupplierName, InPrice) "
            "values ('A01', '螺丝', '0001', '五金', 'S1', '华东五金', 3),"
            "('SP0099', '螺母', '', '', '', '', 1.5);"));
        load(QStringLiteral("Goods"));
    }
    // Built from MasterFixture's conn and rows, which exist before this member is constructed; it
    // is created before SetUp inserts the goods.
    RecordEditor editor{*conn, rows, QStringLiteral("Goods")};
};
}  // namespace

TEST_F(GoodsFixture, ValidationRefusesWithItsMessageAndWritesNothing) {
    struct Case {
        RecordEditor::Mode mode;
        const char* code;
        const char* name;
        const char* message;
        const char* codeAfter;  // the code box after the refusal
    };
    const Case cases[] = {
        {RecordEditor::AddMode, "", "垫片", "商品编码和名称必须填写！", ""},
        {RecordEditor::AddMode, "G9", "  ", "商品编码和名称必须填写！", "G9"},
        {RecordEditor::AddMode, "ABCDEFGHIJKLMNOP", "垫片", "商品编码不能超过15位！",
         "ABCDEFGHIJKLMNOP"},
        // Adding keeps a taken code for correction, editing empties it; codes ignore case.
        {RecordEditor::AddMode, "a01", "垫片", "该商品已有重码！请重新录入", "a01"},
        {RecordEditor::EditMode, "sp0099", "螺丝", "该商品已有重码！请重新录入", ""},
    };
    // The empty code, the blank name "  ", the 16-character code (one over the limit of 15) and a
    // case-changed existing code each hit a different check.
    for (const Case& c : cases) {
        msgs.clear();
        goTo(QStringLiteral("A01"));
        GoodsRecord goods(*conn, rows, editor);
        goods.begin(c.mode);
        set(QStringLiteral("Id"), QString::fromUtf8(c.code));
        set(QStringLiteral("Name"), QString::fromUtf8(c.name));
        EXPECT_FALSE(goods.save()) << c.code;
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.code;
        EXPECT_EQ(goods.code(), QString::fromUtf8(c.codeAfter)) << c.code;
        // Cancelling after each refusal discards the pending row, and the counts show that neither
        // an insert nor a change to A01 reached the table.
        editor.cancel();
        EXPECT_EQ(count(QStringLiteral("select count(*) from Goods")), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Id = 'A01' and "
                                       "Name = '螺丝'")),
                  1);
    }
}

TEST_F(GoodsFixture, ANewItemStartsWithZeroPricesAndTheProposedCode) {
    GoodsRecord goods(*conn, rows, editor);
    // The second argument asks for a proposed code: the largest code SP0099 keeps its prefix and
    // width and its digit tail goes up by one, giving SP0100.
    goods.begin(RecordEditor::AddMode, true);
    EXPECT_EQ(goods.code(), QStringLiteral("SP0100"));
    // oldCode stays empty for a new item; the rename test shows it holding the code an edit began
    // with.
    EXPECT_TRUE(goods.oldCode().isEmpty());
    for (const char* c : {"InPrice", "BatchPrice", "SinglePrice", "SalePrice1", "SalePrice2",
                          "MaxQuantity", "MinQuantity"})
        EXPECT_EQ(rows.value(QString::fromUtf8(c)).toDouble(), 0.0) << c;
    EXPECT_FALSE(rows.value(QStringLiteral("IsStop")).toBool());
    editor.cancel();

    // A largest code without a digit tail empties the code; an empty table proposes nothing.
    conn->exec(QStringLiteral("update Goods set Id = 'ABC' where Id = 'SP0099'"));
    conn->exec(QStringLiteral("update Goods set Id = 'AB' where Id = 'A01'"));
    // The codes are now ABC and AB, and the largest, ABC, ends in no digit, so no code is
    // proposed.
    goods.begin(RecordEditor::AddMode, true);
    EXPECT_EQ(goods.code(), QString());
    editor.cancel();
    conn->exec(QStringLiteral("delete from Goods"));
    // With no rows, proposedCode() returns an invalid QVariant rather than an empty string.
    EXPECT_FALSE(goods.proposedCode().isValid());
}

TEST_F(GoodsFixture, SaveWritesLookUpsSearchCodesAndZeros) {
    GoodsRecord goods(*conn, rows, editor);
    goods.begin(RecordEditor::AddMode);
    set(QStringLiteral("Id"), QStringLiteral("G7"));
    set(QStringLiteral("Name"), QStringLiteral("中国人民X"));
    set(QStringLiteral("MaxQuantity"), QVariant());
    set(QStringLiteral("InPrice"), 2.123456);
    goods.category = {QStringLiteral("0002"), QStringLiteral("食品")};
    goods.supplier = {QStringLiteral("S2"), QStringLiteral("南方机电")};
    // The empty MaxQuantity must be stored as 0, not NULL, and the six-decimal price rounded to
    // four: 2.123456 becomes 2.1235.
    ASSERT_TRUE(goods.save());
    QSqlQuery q = conn->exec(QStringLiteral(
        "select py, wb, SortCode, SortName, Supplier, SupplierName, MaxQuantity, InPrice, "
        "AutoId, LastInPrice, IsSelect from Goods where Id = 'G7'"));
    ASSERT_TRUE(q.next());
    // py and wb come from the name on save; neither was set in the dialog.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("zgrm"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("klwn"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("0002"));
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("食品"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("S2"));
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("南方机电"));
    EXPECT_FALSE(q.value(6).isNull());
    EXPECT_EQ(q.value(6).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(q.value(7).toDouble(), 2.1235);
    // lastAutoId() returns the AutoId the insert gave the new row.
    EXPECT_EQ(goods.lastAutoId(), q.value(8));
    // Columns the dialog never shows still hold 0, so the bills' updates have a number to work on.
    EXPECT_FALSE(q.value(9).isNull());
    EXPECT_FALSE(q.value(10).isNull());
    EXPECT_TRUE(msgs.requests().isEmpty());
}

TEST_F(GoodsFixture, RenameCarriesTheCodeIntoEveryReferringTable) {
    // One row per referring table points to A01, and an extra DetailGsIn row points to SP0099, to
    // show that the rename changes only matching rows.
    for (const QString& t : kGoodsReferences)
        refer(t, QStringLiteral("GoodsId"), QStringLiteral("A01"));
    refer(QStringLiteral("DetailGsIn"), QStringLiteral("GoodsId"), QStringLiteral("SP0099"));

    goTo(QStringLiteral("A01"));
    GoodsRecord goods(*conn, rows, editor);
    goods.begin(RecordEditor::EditMode);
    // loadLookUps fills category and supplier from the current row, which the check of SortCode
    // and Supplier after the save relies on.
    goods.loadLookUps();
    EXPECT_EQ(goods.category.name, QStringLiteral("五金"));
    set(QStringLiteral("Id"), QStringLiteral("A02"));
    // oldCode() keeps the code the edit started from after the Id box has changed.
    EXPECT_EQ(goods.oldCode(), QStringLiteral("A01"));
    ASSERT_TRUE(goods.save());
    for (const QString& t : kGoodsReferences) {
        EXPECT_EQ(named(t, QStringLiteral("GoodsId"), QStringLiteral("A02")), 1) << t.toStdString();
        EXPECT_EQ(named(t, QStringLiteral("GoodsId"), QStringLiteral("A01")), 0) << t.toStdString();
    }
    EXPECT_EQ(
        named(QStringLiteral("DetailGsIn"), QStringLiteral("GoodsId"), QStringLiteral("SP0099")),
        1);
    // The look-ups kept their values through the save.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Id = 'A02' and "
                                   "SortCode = '0001' and Supplier = 'S1'")),
              1);
}

TEST_F(GoodsFixture, AFailingRenameLeavesTheOldCodeEverywhere) {
    for (const QString& t : kGoodsReferences)
        refer(t, QStringLiteral("GoodsId"), QStringLiteral("A01"));
    // The last table of the cascade refuses.
    conn->exec(
        QStringLiteral("create trigger NoRename before update on SupplierPrice "
                       "begin select raise(abort, 'refused'); end"));
    goTo(QStringLiteral("A01"));
    GoodsRecord goods(*conn, rows, editor);
    goods.begin(RecordEditor::EditMode);
    goods.loadLookUps();
    set(QStringLiteral("Id"), QStringLiteral("A02"));
    // save() reports the failure and leaves the row in Edit state for another try; Goods still has
    // A01 and every referring table still points to A01, so the updates that ran before the
    // trigger were undone with it.
    EXPECT_FALSE(goods.save());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("存盘失败！"));
    EXPECT_EQ(rows.state(), data::DataSetState::Edit);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Id = 'A01'")), 1);
    for (const QString& t : kGoodsReferences)
        EXPECT_EQ(named(t, QStringLiteral("GoodsId"), QStringLiteral("A01")), 1) << t.toStdString();
}

TEST_F(GoodsFixture, SaveAndAddCopiesTheItemSavedLastButNotItsCode) {
    GoodsRecord goods(*conn, rows, editor);
    goods.begin(RecordEditor::AddMode, true);
    set(QStringLiteral("Name"), QStringLiteral("垫片"));
    set(QStringLiteral("BatchPrice"), 4.5);
    set(QStringLiteral("Barcode"), QStringLiteral("690123"));
    set(QStringLiteral("IsStop"), true);
    goods.category = {QStringLiteral("0003"), QStringLiteral("配件")};
    goods.supplier = {QStringLiteral("S1"), QStringLiteral("华东五金")};
    // The saved item became SP0100, so the next proposal is SP0101; name, batch price, barcode and
    // both look-ups are copied into the new row, while IsStop is reset.
    ASSERT_TRUE(goods.saveAndAdd(true, true));
    EXPECT_EQ(rows.state(), data::DataSetState::Insert);
    EXPECT_EQ(goods.code(), QStringLiteral("SP0101"));
    EXPECT_EQ(rows.text(QStringLiteral("Name")), QStringLiteral("垫片"));
    EXPECT_EQ(rows.value(QStringLiteral("BatchPrice")).toDouble(), 4.5);
    EXPECT_EQ(rows.text(QStringLiteral("Barcode")), QStringLiteral("690123"));
    EXPECT_FALSE(rows.value(QStringLiteral("IsStop")).toBool());
    EXPECT_EQ(goods.category.code, QStringLiteral("0003"));
    EXPECT_EQ(goods.supplier.name, QStringLiteral("华东五金"));

    // Without the copy the next row starts empty, look-ups included, and without a code.
    set(QStringLiteral("Name"), QStringLiteral("垫片二"));
    // Saves 垫片二 and opens a blank row with no name, no code, price 0 and empty look-ups; the count
    // of 2 shows both items were stored.
    ASSERT_TRUE(goods.saveAndAdd(false, false));
    EXPECT_TRUE(rows.text(QStringLiteral("Name")).isEmpty());
    EXPECT_TRUE(goods.code().isEmpty());
    EXPECT_EQ(rows.value(QStringLiteral("BatchPrice")).toDouble(), 0.0);
    EXPECT_TRUE(goods.category.code.isEmpty() && goods.supplier.code.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Goods where Name like '垫片%'")), 2);
}

TEST_F(GoodsFixture, LeavingTheCodeBoxOnATakenCode) {
    GoodsRecord goods(*conn, rows, editor);
    goods.begin(RecordEditor::AddMode);
    set(QStringLiteral("Id"), QStringLiteral("A01"));
    // In add mode a taken code is refused with the duplicate message and the box is emptied.
    EXPECT_FALSE(goods.checkCode());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该商品已有重码！请重新录入"));
    EXPECT_TRUE(goods.code().isEmpty());
    set(QStringLiteral("Id"), QStringLiteral("A03"));
    EXPECT_TRUE(goods.checkCode());
    editor.cancel();

    goTo(QStringLiteral("SP0099"));
    // In edit mode the same refusal restores the row's own code instead of emptying the box.
    goods.begin(RecordEditor::EditMode);
    set(QStringLiteral("Id"), QStringLiteral("A01"));
    EXPECT_FALSE(goods.checkCode());
    EXPECT_EQ(goods.code(), QStringLiteral("SP0099"));  // the old code is put back
    EXPECT_TRUE(goods.checkCode());                     // its own code is no duplicate
}

TEST_F(GoodsFixture, AnItemWithStockInAnyStorageIsNotDeleted) {
    // The checks an item has to pass before deletion; canDelete shows the refusal message, and
    // deleteRefusal returns its text, empty when deletion is allowed.
    const QList<DeleteCheck> checks = GoodsRecord::deleteChecks();
    conn->execScript(QStringLiteral(
        "insert into GoodsStock (GoodsId, StorageNo, Quantity) values ('A01', 'K1', 0),"
        "('A01', 'K2', 5), ('SP0099', 'K1', 0);"
        "insert into DetailGsIn (BillNo, GoodsId) values ('JH001', 'SP0099');"));
    // A01 holds 5 in storage K2, so it is refused although its K1 row holds 0.
    EXPECT_FALSE(canDelete(*conn, checks, QStringLiteral("A01")));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("该商品还有库存数量,不能删除!"));
    // Stock rows at 0 and bill lines do not keep an item.
    EXPECT_TRUE(canDelete(*conn, checks, QStringLiteral("SP0099")));
    // A quantity of 0.00001 no longer blocks deletion, so the stock check treats it as no stock.
    conn->exec(QStringLiteral("update GoodsStock set Quantity = 0.00001 where StorageNo = 'K2'"));
    EXPECT_TRUE(deleteRefusal(*conn, checks, QStringLiteral("A01")).isEmpty());
}
