/*
 * Tests the input-method lookup. ImeLookup decides which keys name a lookup and which column each
 * input mode searches, Find fills a DataSet with at most twenty matches, and ShowIME runs the
 * TFrmIME window and returns the chosen name. The fixture writes 27 clients into a new account
 * set's business database and points the lookup at the system and business connections. TearDown
 * clears those sources and resets the global input mode, so no state leaks into later tests.
 * ScriptedDialogs runs each onNext callback against the next dialog shown.
 */
#include "components/controls/KZIME.h"
#include "components/controls/KZImeLookup.h"
#include "platform/data/DataSet.h"
#include "platform/text/KZUtils.h"
#include "platform/windows/DialogRunner.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QTest>
#include "components/data/KZDBGrid.h"

namespace {
// Clients with their search codes in a real business database; no suppliers and no goods.
class ImeLookupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        business = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        system = dir.open(QStringLiteral("Data/001/SysData.mdb"));
        // The 25 clients C00..C24 share the same py, wb and wbh codes. Names count down, so C00 is
        // named 中国客户24 and sorting by name reverses the id order.
        for (int i = 0; i < 25; ++i)
            business->execute(QStringLiteral("insert into Client (Id, Name, Contact, py, wb, wbh) "
                                             "values (?, ?, ?, ?, ?, ?)"),
                              {QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0')),
                               QStringLiteral("中国客户%1").arg(24 - i, 2, 10, QChar(u'0')),
                               QStringLiteral("简称"), QStringLiteral("ZGKH"),
                               QStringLiteral("KLPK"), QStringLiteral("1234")});
        business->execute(
            QStringLiteral(
                "insert into Client (Id, Name, Contact, py, wb, wbh) values (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("X01"), QStringLiteral("北京"), QStringLiteral("京"),
             QStringLiteral("BJ"), QStringLiteral("UY"), QStringLiteral("21")});
        // A client whose id, name and py hold literal _ and %, to check that typed wildcards match
        // only themselves.
        business->execute(
            QStringLiteral("insert into Client (Id, Name, py) values ('Q_1', '百分%号', 'QF%H')"));
        // The lambdas return raw pointers owned by the fixture; TearDown clears them before the
        // connections are destroyed.
        SetImeLookupSources({[this] { return system.get(); }, [this] { return business.get(); }});
        SetInputMode(0);
    }
    void TearDown() override {
        SetImeLookupSources({});
        SetInputMode(0);
    }
    QStringList names(data::DataSet& ds) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, ds.fieldCount() - 1).toString();
        return out;
    }
    ProgramDir dir;
    std::unique_ptr<db::Connection> business;
    std::unique_ptr<db::Connection> system;
};
}  // namespace

TEST_F(ImeLookupFixture, KeysAndSearchColumns) {
    for (const char* key : {"IItemName", "icname", "ICCode", "ISName", "ISCode", "ICJName",
                            "ISJName", "ISItemName", "ISItemCode"})
        EXPECT_TRUE(ImeLookup::IsLookupKey(QString::fromLatin1(key))) << key;
    // Case does not matter ("icname" is accepted), but a comma list, an empty key or an unknown
    // kind is refused.
    for (const char* key : {"", "CName", "ICName,ISName", "IGoods"})
        EXPECT_FALSE(ImeLookup::IsLookupKey(QString::fromLatin1(key))) << key;
    const QString key = QStringLiteral("ISCode");
    // For a code lookup, modes 0..3 search Py, WB, WBH and Id; a short-name kind in mode 3
    // searches Name instead.
    EXPECT_EQ(ImeLookup::SearchColumn(0, key), QStringLiteral("Py"));
    EXPECT_EQ(ImeLookup::SearchColumn(1, key), QStringLiteral("WB"));
    EXPECT_EQ(ImeLookup::SearchColumn(2, key), QStringLiteral("WBH"));
    EXPECT_EQ(ImeLookup::SearchColumn(3, key), QStringLiteral("Id"));
    EXPECT_EQ(ImeLookup::SearchColumn(3, QStringLiteral("ICJName")), QStringLiteral("Name"));
}

TEST_F(ImeLookupFixture, FirstTwentyMatchesOrderedByName) {
    data::DataSet ds;
    ImeLookup::Find(ds, QStringLiteral("ICName"), 0, QStringLiteral("zg"));
    // All 25 share py ZGKH, but only 20 come back: names 00..19, which are clients C24 down to
    // C05.
    ASSERT_EQ(ds.recordCount(), 20);
    EXPECT_EQ(ds.field(0).caption.isEmpty() ? ds.field(0).name : ds.field(0).caption,
              QStringLiteral("名称"));
    EXPECT_EQ(names(ds).first(), QStringLiteral("中国客户00"));
    EXPECT_EQ(names(ds).last(), QStringLiteral("中国客户19"));

    struct Case {
        const char* key;
        int mode;
        const char* typed;
        int rows;
    };
    const Case cases[] = {
        {"ICName", 1, "KL", 20},
        {"ICName", 2, "21", 1},
        {"ICName", 3, "北", 1},
        {"ICCode", 3, "C0", 10},
        {"ICCode", 0, "bj", 1},
        {"ICName", 0, "x' or '1'='1", 0},
        {"ISName", 0, "", 0},        // no suppliers
        {"ICJName", 3, "中国", 25},  // the short-name kinds search the name
        {"IItemName", 0, "", 0},     // no goods
        // Typed % and _ match only themselves.
        {"ICName", 0, "%", 0},
        {"ICName", 0, "_", 0},
        {"ICCode", 3, "C_1", 0},
        {"ICCode", 3, "Q_", 1},
        {"ICName", 0, "QF%", 1},
        {"ICName", 3, "百分%", 1},
        {"ICName", 3, "\\", 0},
    };
    for (const Case& c : cases) {
        ImeLookup::Find(ds, QString::fromLatin1(c.key), c.mode, QString::fromUtf8(c.typed));
        // Expected counts are capped at 20; for example, "中国" matches 25 short names but returns
        // 20.
        EXPECT_EQ(ds.recordCount(), std::min(c.rows, 20)) << c.key << " " << c.typed;
    }
    ImeLookup::Find(ds, QStringLiteral("ICCode"), 3, QStringLiteral("X"));
    ASSERT_EQ(ds.recordCount(), 1);
    // Only X01 has an X in its id, so the code column comes first and holds X01.
    EXPECT_EQ(ds.valueAt(0, 0).toString(), QStringLiteral("X01"));  // code first, then name
}

TEST_F(ImeLookupFixture, WindowReturnsTheChosenRow) {
    ui::ScriptedDialogs dialogs;
    ui::DialogRunner::setInstance(&dialogs);
    dialogs.onNext([](QDialog* d) {
        auto* frm = qobject_cast<TFrmIME*>(d);
        ASSERT_NE(frm, nullptr);
        // The third argument "b" is searched when the window opens; only 北京 (py BJ) matches it.
        EXPECT_EQ(frm->QryIME->recordCount(), 1);  // the initial text is searched at once
        frm->EdtIME->setText(QStringLiteral("zgkh"));
        EXPECT_EQ(frm->QryIME->recordCount(), 20);
        frm->QryIME->moveTo(2);
        // moveTo(2) picks the third row in name order, so Return gives 中国客户02.
        QTest::keyClick(frm->EdtIME, Qt::Key_Return);
    });
    EXPECT_EQ(ShowIME(QStringLiteral("ICName"), QString(), QStringLiteral("b")),
              QStringLiteral("中国客户02"));

    dialogs.onNext([](QDialog* d) {
        auto* frm = static_cast<TFrmIME*>(d);
        frm->EdtIME->setText(QStringLiteral("nothing"));
        QTest::keyClick(frm->dbgrid, Qt::Key_Return);
    });
    EXPECT_EQ(ShowIME(QStringLiteral("ICName"), QString(), QString()), QString());

    dialogs.onNext([](QDialog* d) {
        auto* frm = static_cast<TFrmIME*>(d);
        // F6 changes the global input mode from 0 to 1, so "uy" is searched in the wb column and
        // finds 北京.
        QTest::keyClick(frm->EdtIME, Qt::Key_F6);  // pinyin -> wubi
        EXPECT_EQ(InputMode(), 1);
        frm->EdtIME->setText(QStringLiteral("uy"));
        QTest::keyClick(frm->EdtIME, Qt::Key_Return);
    });
    EXPECT_EQ(ShowIME(QStringLiteral("ICName"), QString(), QString()), QStringLiteral("北京"));

    // IGoods is not a lookup key, so no window opens; shown() still counts 3.
    EXPECT_EQ(ShowIME(QStringLiteral("IGoods"), QString(), QString()), QString());
    // Unregistered before dialogs goes out of scope, so the runner keeps no pointer to it.
    ui::DialogRunner::setInstance(nullptr);
    EXPECT_EQ(dialogs.shown().size(), 3);
}
