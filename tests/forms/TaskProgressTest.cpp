// The box of a work that cannot be stopped: when it shows, how often the windows paint, and that
// nothing the user presses meanwhile acts.
#include "components/data/TaskProgress.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

class TaskProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskProgress::setClock([this] { return now; });
    }
    void TearDown() override { TaskProgress::setClock({}); }
    // A timer of no delay runs at each handling of events (when the windows paint).
    void countTicks() {
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
        ticker.start(0);
    }
    qint64 now = 0;
    int ticks = 0;
    QTimer ticker;
};

// The box shows at the first report past the threshold, not before; the windows paint at the
// reports kPaintMs apart from the very first, also before the box shows.
TEST_F(TaskProgressTest, TheBoxShowsAtTheFirstReportPastTheThresholdAndThePaintingKeepsPace) {
    QWidget window;
    window.show();
    countTicks();
    TaskProgress shown(&window, QStringLiteral("正在重算库存成本,请稍候..."), 1000, false);
    struct Report {
        qint64 at;
        bool box;
        bool painted;
    };
    const std::vector<Report> reports = {
        {10, false, false},   // too soon to paint
        {60, false, true},    // the window painted, no box yet
        {90, false, false},   // painted 30 ms ago
        {999, false, true},   //
        {1000, true, true},   // the box, painted at once
        {1020, true, false},  //
        {1070, true, true},   //
        {5000, true, true},   //
    };
    for (const Report& r : reports) {
        now = r.at;
        const int before = ticks;
        EXPECT_TRUE(shown.step(r.at, 5000));
        EXPECT_EQ(shown.box() != nullptr && shown.box()->isVisible(), r.box) << r.at;
        EXPECT_EQ(ticks > before, r.painted) << r.at;
    }
    ASSERT_NE(shown.box(), nullptr);
    EXPECT_EQ(shown.box()->findChild<QPushButton*>(), nullptr) << "a box that cannot be stopped";
    EXPECT_FALSE(shown.box()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(shown.box()->value(), 1000);
}

// Esc on the box, keys and clicks on the window and requests to close either, handled while the
// work reports, do nothing; once the work is done the window closes as ever.
TEST_F(TaskProgressTest, WhatTheUserPressesWhileTheWorkRunsIsRefused) {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("关闭"), &window);
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicked] { ++clicked; });
    window.show();
    std::optional<TaskProgress> shown;
    shown.emplace(&window, QStringLiteral("请稍候"), 0, false);
    QStringList seen;
    QTimer::singleShot(0, [&] {
        QProgressDialog* box = shown->box();
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_FALSE(box->close());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_FALSE(window.close());
        seen << (box->isVisible() ? QStringLiteral("box") : QString())
             << (window.isVisible() ? QStringLiteral("window") : QString());
    });
    now = 100;
    EXPECT_TRUE(shown->step(1, 2));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("box"), QStringLiteral("window")}));
    EXPECT_EQ(clicked, 0);
    shown.reset();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(window.close());
}

}  // namespace
