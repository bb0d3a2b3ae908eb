/*
 * Tests a picture button that fades between a normal and a hot picture and shows a down picture
 * while pressed. It also tests the helpers around it: the pixel blend behind the fade, wave sounds
 * played on a click, a navigation image that picks its file from the application folder, and the
 * wizard tree's selection, which a handler can refuse. The Button fixture gives each test a button
 * with three solid-colour pictures and counts its clicked signals, so every state can be read from
 * the colour of one pixel. The fade is driven by calling fadeStep directly, so each step can be
 * counted.
 */
#include "components/controls/KZGifButton.h"
#include "components/controls/KZWizardTree.h"
#include "platform/text/KZUtils.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Solid-colour image, 4x3 unless a size is given; the 5x3 image below checks the size test in
// Blend.
QImage filled(QColor c, QSize size = QSize(4, 3)) {
    QImage img(size, QImage::Format_RGB888);
    img.fill(c);
    return img;
}

struct Button {
    // setGlyphs takes the normal, hot and down pictures in that order, as the colour checks show:
    // black before hovering, white when fully faded in, red while pressed.
    Button() {
        b.setGlyphs(filled(Qt::black), filled(Qt::white), filled(Qt::red));
        // The lambda captures this. As a QObject member, b makes Button non-copyable, so the
        // pointer cannot go stale through a copy.
        QObject::connect(&b, &tKZGifButton::clicked, [this] { ++clicks; });
    }
    void enter() {
        // The three positions are all (1,1), inside the 4x3 glyph area. The event is sent
        // synchronously, so hovering starts without a real mouse.
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&b, &e);
    }
    void leave() {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&b, &e);
    }
    tKZGifButton b;
    int clicks = 0;
};
}  // namespace

TEST(KZGifButton, BlendRoundsHalfToEvenAndLimitsTheAmount) {
    TEffectBmp a(filled(QColor(0, 1, 3)));
    a.Blend(TEffectBmp(filled(QColor(255, 2, 4))), 0.5);
    // 127.5 -> 128, 1.5 -> 2, 3.5 -> 4
    EXPECT_EQ(a.image().pixelColor(0, 0), QColor(128, 2, 4));
    // Amounts outside 0..1 are clamped: -0.5 acts as 0 and keeps (10,20,30), and 1.5 acts as 1 and
    // takes the other image's (200,200,200) whole.
    TEffectBmp b(filled(QColor(10, 20, 30)));
    b.Blend(TEffectBmp(filled(QColor(200, 200, 200))), -0.5);
    EXPECT_EQ(b.image().pixelColor(1, 1), QColor(10, 20, 30));
    b.Blend(TEffectBmp(filled(QColor(200, 200, 200))), 1.5);
    EXPECT_EQ(b.image().pixelColor(1, 1), QColor(200, 200, 200));
    // b is already all 200s here, so a full blend with black would have turned it black if the
    // size check did not stop it.
    b.Blend(TEffectBmp(filled(Qt::black, QSize(5, 3))), 1.0);  // another size: unchanged
    EXPECT_EQ(b.image().pixelColor(1, 1), QColor(200, 200, 200));
}

TEST(KZGifButton, FadesInElevenStepsAndBackOut) {
    Button t;
    EXPECT_EQ(t.b.currentPicture().pixelColor(0, 0), QColor(Qt::black));
    t.enter();
    EXPECT_TRUE(t.b.fading());
    int steps = 0;
    // The cap of 50 makes a fade that never ends fail the count check instead of hanging the test.
    while (t.b.fading() && steps < 50) {
        t.b.fadeStep();
        ++steps;
    }
    EXPECT_EQ(steps, 12);  // eleven additions of 0.1, then the step that stops at 1.0
    EXPECT_EQ(t.b.FadeLevel(), 1.0);
    EXPECT_EQ(t.b.currentPicture().pixelColor(0, 0), QColor(Qt::white));
    t.leave();
    // steps carries on from 12, so the fade back out gets at most 88 more steps before the level
    // check fails.
    while (t.b.fading() && steps < 100) {
        t.b.fadeStep();
        ++steps;
    }
    EXPECT_EQ(t.b.FadeLevel(), 0.0);
    EXPECT_EQ(t.b.currentPicture().pixelColor(0, 0), QColor(Qt::black));
}

TEST(KZGifButton, ClickNeedsPressAndReleaseOnTheButton) {
    Button t;
    t.b.show();
    const QPoint in(2, 1), out(40, 40);
    QTest::mousePress(&t.b, Qt::LeftButton, {}, in);
    EXPECT_EQ(t.b.currentPicture().pixelColor(0, 0), QColor(Qt::red));  // down picture
    QTest::mouseMove(&t.b, out);
    // Qt::NoButton is the button that changed and Qt::LeftButton is the held mask, so the widget
    // sees a drag with the button still down.
    QMouseEvent away(QEvent::MouseMove, QPointF(out), QPointF(out), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(&t.b, &away);
    // Going out of bounds with the button held clears the hot state but keeps the press. The move
    // back shows this by going straight to the down picture.
    EXPECT_FALSE(t.b.IsHot());
    EXPECT_EQ(t.b.currentPicture().pixelColor(0, 0), QColor(Qt::white));  // active while away
    QMouseEvent back(QEvent::MouseMove, QPointF(in), QPointF(in), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&t.b, &back);
    EXPECT_EQ(t.b.currentPicture().pixelColor(0, 0), QColor(Qt::red));  // down again at once
    QCoreApplication::sendEvent(&t.b, &away);
    // Dragged out again and released at (40,40), outside the button, so no click is emitted.
    QTest::mouseRelease(&t.b, Qt::LeftButton, {}, out);
    EXPECT_EQ(t.clicks, 0);  // released outside
    QTest::mouseClick(&t.b, Qt::LeftButton, {}, in);
    EXPECT_EQ(t.clicks, 1);

    // Without a down picture a press keeps the fade picture and a release still clicks.
    tKZGifButton plain;
    // A null QImage as the down picture. No enter event is sent to this button, so black (the
    // normal picture) is expected after the press.
    plain.setGlyphs(filled(Qt::black), filled(Qt::white), QImage());
    int plainClicks = 0;
    QObject::connect(&plain, &tKZGifButton::clicked, [&] { ++plainClicks; });
    plain.show();
    QTest::mousePress(&plain, Qt::LeftButton, {}, in);
    EXPECT_EQ(plain.currentPicture().pixelColor(0, 0), QColor(Qt::black));
    QTest::mouseRelease(&plain, Qt::LeftButton, {}, in);
    EXPECT_EQ(plainClicks, 1);

    // No picture: only the background; a disabled button is drawn pale grey.
    tKZGifButton empty;
    EXPECT_TRUE(empty.currentPicture().isNull());
    // The check only asks for red equal to green and above 100, not an exact grey value.
    t.b.setEnabled(false);
    const QColor grey = t.b.currentPicture().pixelColor(0, 0);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_GT(grey.red(), 100);
}

TEST(KZGifButton, SoundsAreKeptAndSilentWithoutAnAudioDevice) {
    QTemporaryDir dir;
    TepWave wave;
    // Twelve bytes given with an explicit length, enough to check that saving and loading keep the
    // data byte for byte.
    wave.Data = QByteArray("RIFF....WAVE", 12);
    ASSERT_TRUE(wave.SaveToFile(dir.filePath(QStringLiteral("a.wav"))));
    TepWave copy;
    int changes = 0;
    copy.OnChange = [&] { ++changes; };
    ASSERT_TRUE(copy.LoadFromFile(dir.filePath(QStringLiteral("a.wav"))));
    EXPECT_EQ(copy.Data, wave.Data);
    EXPECT_FALSE(copy.LoadFromFile(dir.filePath(QStringLiteral("none.wav"))));
    copy.Assign(nullptr);
    // Two changes in total across the successful load, the failed load and Assign(nullptr).
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(TepWave().Empty());

    TepWavePlayer player;
    player.setWave(wave);
    int before = 0, after = 0;
    QObject::connect(&player, &TepWavePlayer::BeforePlay, [&] { ++before; });
    QObject::connect(&player, &TepWavePlayer::AfterPlay, [&] { ++after; });
    Button t;
    // player is declared before t, so it is destroyed after the button that points at it.
    t.b.ClickSound = &player;
    t.b.show();
    QTest::mouseClick(&t.b, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // BeforePlay and AfterPlay fire once per click even with no audio device. playedCount only
    // moves when AudioAvailable() is true.
    EXPECT_EQ(player.playedCount(), TepWavePlayer::AudioAvailable() ? 1 : 0);
    player.Enabled = false;
    player.Play();
    // A disabled player still emits AfterPlay, but playedCount does not rise above its earlier
    // value of at most 1.
    EXPECT_EQ(after, 2);
    EXPECT_LE(player.playedCount(), 1);
}

TEST(KZGifButton, NavImageLoadsTheBmpBeforeTheJpg) {
    QTemporaryDir dir;
    const QString old = AppDir();
    // The folder is given with a trailing slash; the image is looked up under its Bmp subfolder.
    SetAppDir(dir.path() + u'/');
    QDir(dir.path()).mkdir(QStringLiteral("Bmp"));
    TKZNavImage image(QStringLiteral("Image_kcgl"));
    EXPECT_FALSE(image.LoadPicture());
    filled(Qt::blue).save(dir.filePath(QStringLiteral("Bmp/Image_kcgl.JPG")), "JPG");
    ASSERT_TRUE(image.LoadPicture());
    EXPECT_EQ(image.pixmap().width(), 4);
    // Once both files exist, the 7-pixel-wide .Bmp is loaded instead of the 4-wide .JPG.
    filled(Qt::green, QSize(7, 2)).save(dir.filePath(QStringLiteral("Bmp/Image_kcgl.Bmp")), "BMP");
    ASSERT_TRUE(image.LoadPicture());
    EXPECT_EQ(image.pixmap().width(), 7);
    SetAppDir(old);
}

TEST(KZWizardTree, ClickSelectsUnlessRefused) {
    TKZWizardTree tree;
    tree.show();
    EXPECT_EQ(tree.Items().size(), 4);
    EXPECT_EQ(tree.ItemIndex(), 0);
    // -2 and 4 are out of range for four items, and 0 is already selected, so the index stays at
    // 0. -1 is accepted as no selection.
    for (int bad : {-2, 4, 0}) {
        tree.setItemIndex(bad);
        EXPECT_EQ(tree.ItemIndex(), 0) << bad;
    }
    tree.setItemIndex(-1);
    EXPECT_EQ(tree.ItemIndex(), -1);
    tree.setItemIndex(0);

    bool allow = false;
    int changes = 0;
    QList<int> asked;
    // OnChanging receives the requested index and sets ok; with allow false the click is refused
    // and OnChange does not run.
    tree.OnChanging = [&](int i, bool& ok) {
        asked << i;
        ok = allow;
    };
    tree.OnChange = [&] { ++changes; };
    const QPoint second = tree.ItemRect(2).center();
    QTest::mouseClick(&tree, Qt::LeftButton, {}, second);
    EXPECT_EQ(tree.ItemIndex(), 0);  // refused
    EXPECT_EQ(changes, 0);
    allow = true;
    QTest::mouseClick(&tree, Qt::LeftButton, {}, second);
    EXPECT_EQ(tree.ItemIndex(), 2);
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(&tree, Qt::LeftButton, {}, second);  // the same step: nothing asked
    EXPECT_EQ(asked, (QList<int>{2, 2}));
    // The bottom-right corner lies below the last item, so ItemAt returns -1.
    EXPECT_EQ(tree.ItemAt(QPoint(tree.width() - 1, tree.height() - 1)), -1);
}
