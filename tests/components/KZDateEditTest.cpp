#include "components/controls/KZDateEdit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>

namespace {

// However the focus came in (Shift+Tab used to start at the day), a date typed in any usual form
// is the date taken; a separator after a part that moved on by itself is not a second move.
TEST(KZDateEditTest, ADateTypedInAnyUsualFormIsTheDateTaken) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* field = new TKZDateEdit(QDate(2026, 1, 5), &window);
    field->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_EQ(field->displayFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(field->calendarPopup());

    struct Case {
        const char* typed;
        QDate date;
    };
    const Case cases[] = {
        {"2026-11-01", QDate(2026, 11, 1)}, {"2026/11/01", QDate(2026, 11, 1)},
        {"20261101", QDate(2026, 11, 1)},   {"2026-1-1", QDate(2026, 1, 1)},
        {"2026.2.5", QDate(2026, 2, 5)},    {"2026-12-31", QDate(2026, 12, 31)},
        {"1999-2-3", QDate(1999, 2, 3)},    {"2026 3 04", QDate(2026, 3, 4)},
    };
    for (const Qt::FocusReason why :
         {Qt::OtherFocusReason, Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        for (const Case& c : cases) {
            other->setFocus();
            field->setDate(QDate(2024, 6, 15));
            field->setFocus(why);
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            QTest::keyClick(field, Qt::Key_Return);
            other->setFocus();
            EXPECT_EQ(field->date(), c.date) << c.typed << " focus " << why;
        }
    }
}

// A click into the field, wherever it lands, and Tab out of it: the keys typed then do what they
// do after Tab. The click that brings the focus starts at the year; a click into the field that
// has it picks the part clicked, the last one beside the text.
TEST(KZDateEditTest, KeysWorkAfterAClickAndTabLeavesTheField) {
    QWidget window;
    auto* first = new TKZDateEdit(QDate(2024, 6, 15), &window);
    auto* second = new TKZDateEdit(QDate(2024, 6, 15), &window);
    first->resize(220, first->sizeHint().height());
    second->setGeometry(0, 40, 220, first->height());
    window.resize(240, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    QLineEdit* line = first->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QFontMetrics fm(line->font());
    const int y = line->height() / 2;
    const int textEnd = fm.horizontalAdvance(line->text());
    const QPoint onMonth(fm.horizontalAdvance(QStringLiteral("2024-0")), y);
    const QPoint onDay(fm.horizontalAdvance(QStringLiteral("2024-06-")) + 2, y);
    const QPoint pastText(std::min(textEnd + 40, line->width() - 2), y);

    struct Entry {
        const char* where;
        QPoint at;
    };
    for (const Entry& entry :
         {Entry{"month", onMonth}, Entry{"day", onDay}, Entry{"past the text", pastText}}) {
        second->setFocus(Qt::TabFocusReason);
        first->setDate(QDate(2024, 6, 15));
        QTest::mouseClick(line, Qt::LeftButton, {}, entry.at);
        ASSERT_TRUE(first->hasFocus()) << entry.where;
        QTest::keyClicks(first, QStringLiteral("20261201"));
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_EQ(first->date(), QDate(2026, 12, 1)) << "typed after a click on " << entry.where;
    }

    // Clicks into the field that has the focus: Up and BackSpace work on the part clicked.
    first->setDate(QDate(2024, 6, 15));
    QTest::mouseClick(line, Qt::LeftButton, {}, onDay);
    QTest::keyClick(first, Qt::Key_Up);
    EXPECT_EQ(first->date(), QDate(2024, 6, 16));
    QTest::mouseClick(line, Qt::LeftButton, {}, pastText);
    QTest::keyClick(first, Qt::Key_Up);
    EXPECT_EQ(first->date(), QDate(2024, 6, 17));
    QTest::mouseClick(line, Qt::LeftButton, {}, onMonth);
    QTest::keyClick(first, Qt::Key_Backspace);
    QTest::keyClicks(first, QStringLiteral("9"));
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(first->date(), QDate(2024, 9, 17));
    // A whole date typed after such a click is the date meant, in either form.
    for (const char* typed : {"20261129", "2026-11-29"}) {
        QTest::mouseClick(line, Qt::LeftButton, {}, onDay);
        QTest::keyClicks(first, QString::fromLatin1(typed));
        QTest::keyClick(first, Qt::Key_Up);
        EXPECT_EQ(first->date(), QDate(2026, 11, 30)) << typed;
    }

    // Tab goes on to the next field, where a date typed lands whole.
    second->setFocus(Qt::TabFocusReason);
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(first, QStringLiteral("20261101"));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClicks(second, QStringLiteral("20261201"));
    QTest::keyClick(second, Qt::Key_Backtab);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(first->date(), QDate(2026, 11, 1));
    EXPECT_EQ(second->date(), QDate(2026, 12, 1));
}

}  // namespace
