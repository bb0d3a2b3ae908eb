#include "forms/MyEdit.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

namespace {
class MyEditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.addAccountSet(QStringLiteral("001"), QStringLiteral("测试"));
        conn = dir.open(QStringLiteral("Data/001/GoodsManage.mdb"));
        conn->execScript(QStringLiteral(
            "insert into Supplier (Id, Name) values ('S01', '华联'), ('S02', '同名'),"
            "('S03', '同名');"));
        edit = new TMyEdit(&window);
        other = new QLineEdit(&window);
        edit->TableName = QStringLiteral("Supplier");
        edit->setAConnection(conn.get());
        edit->setBorderType(TMyEdit::btUnder);
        window.show();
    }
    void typeAndLeave(const QString& text) {
        edit->setFocus();
        QApplication::processEvents();
        edit->setText(text);
        other->setFocus();
        QApplication::processEvents();
    }
    ProgramDir dir;
    std::unique_ptr<db::Connection> conn;
    QWidget window;
    TMyEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};
}  // namespace

TEST_F(MyEditFixture, CodeOrNameBecomesTheNameWithTheCodeKept) {
    struct Case {
        const char* typed;
        const char* text;
        const char* hint;
    };
    const Case cases[] = {
        {"S01", "华联", "S01"},  {"华联", "华联", "S01"},
        {"同名", "同名", "S02"},  // the first row found
        {"nobody", "", ""},      {"S01' or '1'='1", "", ""},
    };
    for (const Case& c : cases) {
        typeAndLeave(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(edit->Hint(), QString::fromUtf8(c.hint)) << c.typed;
    }
    typeAndLeave(QStringLiteral("S01"));
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("S01"));  // entering shows the code
}

TEST_F(MyEditFixture, WithoutATableItIsAPlainEdit) {
    edit->TableName.clear();
    typeAndLeave(QStringLiteral("S01"));
    EXPECT_EQ(edit->text(), QStringLiteral("S01"));
    EXPECT_TRUE(edit->Hint().isEmpty());
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("S01"));
}

TEST_F(MyEditFixture, AFailedLookUpLeavesTheField) {
    edit->TableName = QStringLiteral("NoSuchTable");
    typeAndLeave(QStringLiteral("S01"));
    EXPECT_EQ(edit->text(), QStringLiteral("S01"));
}
