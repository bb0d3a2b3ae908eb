#pragma once

// Alt and a button's letter: the button shows itself pressed and clicks a moment after the key
// (QAbstractButton::animateClick). The tests wait for that click, never for a span of time, so a
// busy machine only makes them slower.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>

// Waits until no button of the window is shown pressed: the click of the one a key pressed has
// run. A key that pressed no button leaves nothing to wait for (the press is shown at once).
inline void waitForPressedButtons(QWidget* window) {
    const QPointer<QWidget> w = window;
    EXPECT_TRUE(QTest::qWaitFor(
        [&w] {
            if (!w)
                return true;
            const auto buttons = w->findChildren<QAbstractButton*>();
            return std::none_of(buttons.begin(), buttons.end(),
                                [](const QAbstractButton* b) { return b->isDown(); });
        },
        30000))
        << "a button's click did not come";
}

// Alt and the key on target, and the click it starts run.
inline void pressAltKey(QWidget* target, Qt::Key key) {
    QWidget* window = target->window();
    QTest::keyClick(target, key, Qt::AltModifier);
    waitForPressedButtons(window);
}
