#include "components/controls/KZDateEdit.h"

#include <gtest/gtest.h>
#include <QApplication>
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

}  // namespace
