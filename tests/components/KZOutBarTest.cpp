// The side bar driven by the mouse: tabs open panels, arrows scroll the buttons.
#include "components/controls/KZOutBar.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTest>

namespace {
// Builds a 150x300 TKZOutBar with one yellow 24x24 image, `panels` panels and `buttons` buttons
// each. Every onClick appends "panelN" or "buttonN" to clicked; the lambdas capture this, so they
// stay tied to this Bar.
struct Bar {
    TKZImageList icons;
    TKZOutBar bar;
    QStringList clicked;
    explicit Bar(int panels, int buttons) {
        icons.size = QSize(24, 24);
        QPixmap pic(24, 24);
        pic.fill(Qt::yellow);
        icons.images << pic;
        // icons is declared before bar, so it is destroyed after the bar that points at it.
        bar.Images = &icons;
        bar.resize(150, 300);
        for (int p = 0; p < panels; ++p) {
            TSWOutPanel panel;
            panel.Text = QStringLiteral("面板%1").arg(p);
            panel.onClick = [this, p] { clicked << QStringLiteral("panel%1").arg(p); };
            for (int b = 0; b < buttons; ++b) {
                TSWOutButton button;
                button.Text = QStringLiteral("按钮%1").arg(b);
                button.ImageIndex = 0;
                button.onClick = [this, b] { clicked << QStringLiteral("button%1").arg(b); };
                panel.Buttons.append(button);
            }
            bar.Panels() << panel;
        }
        // Called after Panels() is filled, so the tab and icon rectangles that the tests read are
        // laid out.
        bar.panelsChanged();
        bar.show();
    }
};
}  // namespace

TEST(KZOutBar, EmptyBarPaintsItsBackground) {
    Bar b(0, 0);
    const QImage img = b.bar.grab().toImage();
    // An empty bar paints gray 0x808080 and has no tab anywhere.
    EXPECT_EQ(img.pixelColor(75, 150), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(b.bar.TabAt({75, 10}), -1);
}

TEST(KZOutBar, TabsOpenPanelsAndButtonsClick) {
    Bar b(3, 2);
    // Tabs after the open panel sit at the bottom.
    EXPECT_EQ(b.bar.TabAt({75, 5}), 0);
    // With panel 0 open, tab 2 is near the bottom edge, at y 290.
    EXPECT_EQ(b.bar.TabAt({75, 300 - 10}), 2);
    const QPoint tab2 = b.bar.Panels()[2].tabRect.center();
    // Released elsewhere, the pressed tab still opens.
    QTest::mousePress(&b.bar, Qt::LeftButton, {}, tab2);
    QTest::mouseRelease(&b.bar, Qt::LeftButton, {}, QPoint(75, 150));
    EXPECT_EQ(b.bar.PanelIndex(), 2);
    EXPECT_EQ(b.clicked, QStringList{QStringLiteral("panel2")});
    const QPoint icon = b.bar.Panels()[2].Buttons[1].iconRect.center();
    QTest::mouseClick(&b.bar, Qt::LeftButton, {}, icon);
    EXPECT_EQ(b.clicked.last(), QStringLiteral("button1"));
    const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        b.bar.grab().save(QDir(dir).filePath(QStringLiteral("KZOutBar.png")));
}

TEST(KZOutBar, ArrowsScrollOneButtonOrKeepScrollingWhileHeld) {
    Bar b(1, 12);
    ASSERT_TRUE(b.bar.CanScrollDown());
    EXPECT_FALSE(b.bar.CanScrollUp());
    const int last = b.bar.LastVisible();
    // A single click scrolls the buttons by one.
    QTest::mouseClick(&b.bar, Qt::LeftButton, {}, b.bar.DownBox().center());
    EXPECT_EQ(b.bar.FirstVisible(), 1);
    EXPECT_EQ(b.bar.LastVisible(), last + 1);
    EXPECT_TRUE(b.bar.CanScrollUp());
    // Held: every tick scrolls one more, until the last button shows; then the timer stops.
    QTest::mousePress(&b.bar, Qt::LeftButton, {}, b.bar.DownBox().center());
    EXPECT_TRUE(b.bar.autoScrolling());
    // AutoScroll is called directly in place of timer ticks, at most 20 times, until the scrolling
    // ends.
    for (int i = 0; i < 20 && b.bar.autoScrolling(); ++i)
        b.bar.AutoScroll();
    EXPECT_FALSE(b.bar.autoScrolling());
    EXPECT_EQ(b.bar.LastVisible(), 11);
    EXPECT_FALSE(b.bar.CanScrollDown());
    QTest::mouseRelease(&b.bar, Qt::LeftButton, {}, b.bar.DownBox().center());
    EXPECT_EQ(b.bar.LastVisible(), 11);
}

TEST(KZOutBar, PanelsPastTheLimitGetNoTab) {
    // The tall bar ensures that height does not limit the tabs: panels from index kMaxPanels on
    // get a null tabRect.
    Bar b(TKZOutBar::kMaxPanels + 2, 0);
    b.bar.resize(150, 5000);
    EXPECT_FALSE(b.bar.Panels()[TKZOutBar::kMaxPanels - 1].tabRect.isNull());
    EXPECT_TRUE(b.bar.Panels()[TKZOutBar::kMaxPanels].tabRect.isNull());
}
