#include "forms/MyEdit.h"
#include "support/ProgramDir.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <memory>
#include <optional>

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

// A row chosen (as a picker puts it in) and left as it is stays, though another row has the
// same name; a name typed anew takes the first row again.
TEST_F(MyEditFixture, AChosenRowLeftAsItIsStaysThoughItsNameIsShared) {
    edit->setFocus();
    QApplication::processEvents();
    edit->setValue({QStringLiteral("S03"), QStringLiteral("同名")});
    edit->setText(QStringLiteral("同名"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->Hint(), QStringLiteral("S03"));
    EXPECT_EQ(edit->text(), QStringLiteral("同名"));
    typeAndLeave(QStringLiteral("华联"));
    typeAndLeave(QStringLiteral("同名"));
    EXPECT_EQ(edit->Hint(), QStringLiteral("S02"));
}

// A field that had the focus when another window took it (a message box over its bill) goes
// with its window, whose focus changes as its widgets are destroyed.
TEST_F(MyEditFixture, AFieldLeftForAnotherWindowGoesWithItsWindow) {
    auto bill = std::make_unique<QWidget>();
    auto* field = new TMyEdit(bill.get());
    field->TableName = QStringLiteral("Supplier");
    field->setAConnection(conn.get());
    new QLineEdit(bill.get());
    bill->show();
    QApplication::setActiveWindow(bill.get());
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QWidget box;
    box.show();
    QApplication::setActiveWindow(&box);
    EXPECT_FALSE(field->hasFocus());
    bill.reset();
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

// With a picker: text that is exactly one row is taken; anything else opens the picker with the
// text, and closing it without a choice puts the field back as it was. Driven by keys.
TEST_F(MyEditFixture, WithAPickerTheFieldNeverKeepsANameWithoutItsCode) {
    QStringList asked;
    std::optional<LookUp> answer;
    edit->Picker = [&](const QString& text, bool typed) {
        asked << text + (typed ? QStringLiteral("*") : QString());
        return answer;
    };
    QApplication::setActiveWindow(&window);
    auto typeAndTab = [this](const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    struct Case {
        const char* typed;
        std::optional<LookUp> answer;
        const char* text;
        const char* hint;
    };
    const Case cases[] = {
        {"S01", std::nullopt, "华联", "S01"},     // one row: no picker
        {"nobody", std::nullopt, "华联", "S01"},  // closed: as it was
        {"nobody", LookUp{QStringLiteral("S03"), QStringLiteral("同名")}, "同名", "S03"},
        {"", std::nullopt, "", ""},  // emptied by the user
    };
    for (const Case& c : cases) {
        answer = c.answer;
        typeAndTab(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(edit->Hint(), QString::fromUtf8(c.hint)) << c.typed;
    }
    EXPECT_EQ(asked, (QStringList{QStringLiteral("nobody*"), QStringLiteral("nobody*")}));
    // F5 opens the picker on the field's code.
    edit->setValue({QStringLiteral("S01"), QStringLiteral("华联")});
    answer.reset();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(asked.last(), QStringLiteral("S01"));
    EXPECT_EQ(edit->Hint(), QStringLiteral("S01"));
}
