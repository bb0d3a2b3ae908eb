/*
 * Drives each control with synthesized mouse, key and enter events, then checks the result through
 * QSignalSpy counts and the controls' own state accessors. The button test reuses one button
 * across several styles, so its spy counts add up from one step to the next. The list box test
 * covers check states, disabled items and image index padding. The panel test covers picture
 * inheritance and a splitter drag, and the check box test covers keyboard toggling and focus
 * moves.
 */
#include "components/controls/KZStdCtrls.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

TEST(KZButton, MainPartClicksDropDownPartOpensTheMenu) {
    TKzButton b;
    b.setCaption(QStringLiteral("退出"));
    b.resize(60, 24);
    b.show();
    QSignalSpy clicks(&b, &TKZCustomButton::clicked);
    QSignalSpy popups(&b, &TKZCustomButton::popupRequested);
    // In the default style a click anywhere inside the 60x24 button, here at (10,10), emits
    // clicked.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.size(), 1);

    b.setButtonStyle(TKZCustomButton::sbsRightButton);
    // The drop-down part is 9 pixels wide, so on a 60-pixel button it spans x 51 to 59 and the
    // point (55,10) falls inside it.
    EXPECT_EQ(b.dropDownWidth(), 9);
    QEnterEvent enter(QPointF(55, 10), QPointF(55, 10), QPointF(55, 10));
    QApplication::sendEvent(&b, &enter);  // the pointer is over the button
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(55, 10));
    // The click in the drop-down part raised popupRequested instead: clicks stays at 1 while
    // popups becomes 1.
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(popups.size(), 1);
    QApplication::sendEvent(&b, &enter);
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    // A click left of the drop-down part is still a main click, so clicks reaches 2.
    EXPECT_EQ(clicks.size(), 2);

    b.setButtonStyle(TKZCustomButton::sbsButtonMenu);
    QApplication::sendEvent(&b, &enter);
    // In sbsButtonMenu even the main part opens the menu, so clicks stays at 2 and popups reaches
    // 2.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(popups.size(), 2);

    b.setButtonStyle(TKZCustomButton::sbsNormal);
    b.setEnabled(false);
    // A disabled button emits no clicked signal.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_FALSE(b.grab().isNull());  // paints disabled with its embossed caption
}

TEST(KZListBox, ChecksCycleThroughGrayedAndSkipDisabledItems) {
    TKZListBox box;
    box.setListBoxStyle(TKZListBox::lbsCheckBox);
    box.setAllowGrayed(true);
    box.addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    box.resize(200, 100);
    box.show();
    QSignalSpy checks(&box, &TKZListBox::clickCheck);
    const QRect r = box.visualItemRect(box.item(0));
    const QPoint inCheck(r.left() + 5, r.center().y());
    QList<int> states;
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, inCheck);
        states << box.state(0);
    }
    // With grayed states allowed, three clicks give states 2, 1 and then 0, and each click emits
    // clickCheck once.
    EXPECT_EQ(states, (QList<int>{2, 1, 0}));
    EXPECT_EQ(checks.size(), 3);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 60, r.center().y()));
    EXPECT_EQ(box.state(0), 0);  // a click on the text does not toggle

    // Item 1 is disabled, so neither Space on the current row nor a direct toggle(1) changes its
    // state.
    box.setItemEnabled(1, false);
    box.setCurrentRow(1);
    QTest::keyClick(&box, Qt::Key_Space);
    box.toggle(1);
    EXPECT_EQ(box.state(1), 0);
    box.setChecked(0, true);
    EXPECT_TRUE(box.checked(0));

    // Setting the image of index 5 on a two-item box pads the list with "0" entries up to that
    // index.
    box.setItemImage(5, 3);
    EXPECT_EQ(box.imageIndexes(),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3")}));
    // Reading index 7 returns 0, and the read also grows the list to 8 entries.
    EXPECT_EQ(box.itemImage(7), 0);
    EXPECT_EQ(box.imageIndexes().size(), 8);
}

TEST(KZPanel, APanelWithoutPictureContinuesItsParentsTiles) {
    QPixmap tile(10, 10);
    tile.fill(Qt::red);
    TKZPanel outer;
    outer.setFrameShape(QFrame::NoFrame);
    outer.setPicture(tile);
    outer.resize(100, 100);
    TKZPanel inner(&outer);
    inner.setGeometry(13, 7, 40, 40);
    QPoint offset;
    // The inner panel has no picture of its own, so it reports its parent's pixmap (same cacheKey)
    // and its own position (13,7) as the offset, which keeps the tiles continuous across both
    // panels.
    EXPECT_EQ(inner.effectivePicture(&offset).cacheKey(), tile.cacheKey());
    EXPECT_EQ(offset, QPoint(13, 7));

    inner.setSplitter(true);
    inner.setAlign(KZAlign::Top);
    // With Top alignment the splitter edge is the bottom one: y 39 on a 40-pixel-high panel is on
    // it, and y 20 is not.
    EXPECT_TRUE(inner.onSplitterEdge(QPoint(5, 39)));
    EXPECT_FALSE(inner.onSplitterEdge(QPoint(5, 20)));
    outer.show();
    QTest::mousePress(&inner, Qt::LeftButton, {}, QPoint(5, 39));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 59), inner.mapToGlobal(QPointF(5, 59)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&inner, &move);
    QTest::mouseRelease(&inner, Qt::LeftButton, {}, QPoint(5, 59));
    // Dragging the edge from y 39 to y 59 moves it 20 pixels, so the height goes from 40 to 60.
    EXPECT_EQ(inner.height(), 60);
}

TEST(KZCheckBox, KeypadPlusTogglesAndArrowsMove) {
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* a = new TKZCheckBox(QStringLiteral("覆盖"), &w);
    auto* b = new TKZCheckBox(QStringLiteral("二"), &w);
    l->addWidget(a);
    l->addWidget(b);
    w.show();
    // The window is made active so that setFocus and the arrow keys change the application's focus
    // widget.
    QApplication::setActiveWindow(&w);
    a->setFocus();
    // Plus is sent with the keypad modifier. Down then moves focus to the next check box, and Up
    // moves it back.
    QTest::keyClick(a, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_TRUE(a->isChecked());
    QTest::keyClick(a, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), b);
    QTest::keyClick(b, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), a);
}

}  // namespace
