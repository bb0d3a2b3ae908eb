/*
 * Exercises TKZEdit inside a fixture that places it between two plain line edits, so focus moves
 * by Enter and the arrow keys can be seen landing on the neighbour above or below. Keys, clicks
 * and raw events are driven through QTest and QApplication::sendEvent. The tests check character
 * filtering by ValidChars and data type, the IME code and candidate-pad callbacks, the focus
 * colour, hot-key hints, the side button and its look-ups, the drawn frame, and sibling notices on
 * mouse enter and leave. Hooks installed for look-ups and dialogs are reset within the test that
 * set them.
 */
#include "components/controls/KZDraw.h"
#include "components/controls/KZEdits.h"
#include "components/controls/KzIMEPad.h"
#include "platform/windows/DialogRunner.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

namespace {
class Fields : public ::testing::Test {
protected:
    // Widgets are created top to bottom, so before, field and after are also the focus order. Each
    // test starts with the field focused.
    void SetUp() override {
        window.resize(300, 200);
        before = new QLineEdit(&window);
        before->setGeometry(10, 10, 120, 22);
        field = new TKZEdit(&window);
        field->setGeometry(10, 40, 120, 22);
        after = new QLineEdit(&window);
        after->setGeometry(10, 70, 120, 22);
        window.show();
        focus(field);
    }
    void focus(QWidget* w) {
        w->setFocus();
        // processEvents lets focus-in and focus-out handling run before the test reads any state.
        QApplication::processEvents();
    }
    QWidget window;
    QLineEdit* before = nullptr;
    TKZEdit* field = nullptr;
    QLineEdit* after = nullptr;
};

}  // namespace

TEST_F(Fields, TypedCharactersAreFiltered) {
    struct Case {
        const char* valid;
        TEditDataType type;
        const char* typed;
        const char* text;
    };
    // An empty ValidChars lets a text field take everything. A non-empty ValidChars keeps only its
    // characters, so "a1b2" becomes "12". Number and date fields drop "+" even with no filter.
    const Case cases[] = {
        {"", edtText, "a1+", "a1+"},
        {"0123456789", edtText, "a1b2", "12"},
        {"", edtNumber, "1+2", "12"},  // a field with a button never takes "+"
        {"", edtDate, "3+", "3"},
    };
    for (const Case& c : cases) {
        field->clear();
        field->ValidChars = QString::fromLatin1(c.valid);
        field->setDataType(c.type);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.text)) << c.valid << " " << c.typed;
    }
    // Backspace still edits a filtered field.
    field->setDataType(edtText);
    field->ValidChars = QStringLiteral("0123456789");
    field->setText(QStringLiteral("123"));
    field->end(false);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    // The keypad plus of a text field is typed like any other key.
    field->ValidChars.clear();
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(field->text(), QStringLiteral("12+"));
}

TEST_F(Fields, EnterAndArrowsMoveTheFocus) {
    // Enter and Down move the focus to the field below and Up to the one above. Escape leaves the
    // text as it was.
    field->setText(QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("abc"));  // Enter inserts nothing
    focus(field);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_TRUE(before->hasFocus());
    focus(field);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_TRUE(after->hasFocus());
    focus(field);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

TEST_F(Fields, EnterAsksForTheCodeOfTheTypedText) {
    // With the pad on, Enter first passes the typed text to OnImeCode. An empty code leaves the
    // text and any other code replaces it, and the focus moves on in both cases.
    field->ImePadVisible = true;
    QString answer;
    QString asked;
    field->OnImeCode = [&](TKZCustomEdit*, const QString& imeCode, QString& code) {
        asked = imeCode;
        code = answer;
    };
    for (const char* a : {"", "张三"}) {
        answer = QString::fromUtf8(a);
        focus(field);
        field->setText(QStringLiteral("zs"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(asked, QStringLiteral("zs"));
        EXPECT_EQ(field->text(), answer.isEmpty() ? QStringLiteral("zs") : answer);
        EXPECT_TRUE(after->hasFocus());
    }
}

TEST_F(Fields, FocusColourAndRememberedColour) {
    // A focused field shows the palette's tooltip base colour. A colour set while focused is what
    // the field shows after focus leaves.
    const QColor tip = QApplication::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(field->Color(), tip);
    field->setColor(Qt::yellow);  // set while focused: comes back on leaving
    focus(after);
    EXPECT_EQ(field->Color(), QColor(Qt::yellow));
    field->setColor(tip);  // the tooltip colour is never remembered
    focus(field);
    focus(after);
    EXPECT_EQ(field->Color(), QColor(Qt::yellow));
}

// A hint is reported on each focus in and out. Only a date field gaining focus passes kPadHint;
// every other call passes an empty string.
TEST_F(Fields, HotKeyHintOnEnterAndExit) {
    QStringList hints;
    field->OnHotKeyHint = [&](const QString& h) { hints << h; };
    field->setDataType(edtDate);
    focus(after);
    focus(field);
    field->setDataType(edtText);
    focus(after);
    focus(field);
    // Cleared so that focus changes during teardown do not append to the local list.
    field->OnHotKeyHint = nullptr;
    EXPECT_EQ(hints, (QStringList{QString(), kPadHint, QString(), QString()}));
}

// Disabling hides a number field's button and enabling shows it again. A text field has no button
// after the same toggling and still accepts "+".
TEST_F(Fields, DisablingHidesTheButtonForTheTimeBeing) {
    field->setDataType(edtNumber);
    field->setEnabled(false);
    EXPECT_FALSE(field->Button().Visible());
    field->setEnabled(true);
    EXPECT_TRUE(field->Button().Visible());
    // A text field keeps taking "+" after being disabled and enabled again.
    field->setDataType(edtText);
    field->setEnabled(false);
    field->setEnabled(true);
    EXPECT_FALSE(field->Button().Visible());
    focus(field);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("+"));
    EXPECT_EQ(field->text(), QStringLiteral("+"));
}

// With OnButtonClick set, keypad plus, a click on the button rect and a double click in the field
// each call the handler, and none of them shows the pad.
TEST_F(Fields, ButtonClickHandlerTakesPrecedence) {
    int clicks = 0;
    field->setDataType(edtNumber);
    field->OnButtonClick = [&] { ++clicks; };
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->Button().BoundsRect().center());
    QTest::mouseDClick(field, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks, 3);
    EXPECT_FALSE(field->PadShown());
}

// Keypad plus on a find field calls the select hook with InPutField and InPutType. With no
// InPutType the hook is not called. An empty answer keeps the text and a non-empty answer replaces
// it.
TEST_F(Fields, FindButtonUsesTheLookUps) {
    field->setDataType(edtFind);
    field->setText(QStringLiteral("old"));
    QString pickAnswer;
    QStringList asked;
    SetSelectByInputTypeHook([&](const QString& resultField, const QString& inputType) {
        asked << resultField + u'/' + inputType;
        return pickAnswer;
    });
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);  // no input type: nothing
    EXPECT_TRUE(asked.isEmpty());
    field->InPutType = QStringLiteral("BGoods");
    field->InPutField = QStringLiteral("GoodsName");
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(asked, QStringList{QStringLiteral("GoodsName/BGoods")});
    EXPECT_EQ(field->text(), QStringLiteral("old"));  // nothing picked: the text stays
    pickAnswer = QStringLiteral("螺丝");
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(field->text(), QStringLiteral("螺丝"));
    SetSelectByInputTypeHook(nullptr);

    // "BPYWB" opens the pinyin and wubi look-up with the key "I" + the field.
    ui::ScriptedDialogs dialogs;
    ui::DialogRunner::setInstance(&dialogs);
    // Lower-case "bpywb" opens the look-up as well, so the kind is matched without regard to case.
    field->InPutType = QStringLiteral("bpywb");
    field->InPutField = QStringLiteral("CName");
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
    field->InPutField = QStringLiteral("NoSuchKind");
    QTest::keyClick(field, Qt::Key_Plus, Qt::KeypadModifier);
    ui::DialogRunner::setInstance(nullptr);
    // The unknown InPutField shows no dialog, so exactly one title is recorded, and the scripted
    // dialog leaves the text unchanged.
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("拼音五笔输入")});
    EXPECT_EQ(field->text(), QStringLiteral("螺丝"));
}

TEST_F(Fields, TypingDrivesTheCandidatePad) {
    QStringList texts;
    std::vector<TKzIMEPad*> padsSeen;
    // The pad is passed by reference. It is nullptr on the first key, before the pad exists, and
    // the shared pad from then on.
    field->OnImeTextChange = [&](TKZCustomEdit*, const QString& text, TKzIMEPad*& pad) {
        texts << text;
        padsSeen.push_back(pad);
        if (pad)
            pad->Items = {QStringLiteral("中国"), QStringLiteral("中国银行")};
    };
    QTest::keyClicks(field, QStringLiteral("zg"));  // off: nothing
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_EQ(TKZCustomEdit::SharedImePad(), nullptr);
    field->clear();
    field->ImePadVisible = true;
    QTest::keyClicks(field, QStringLiteral("zg"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("z"), QStringLiteral("zg")}));
    TKzIMEPad* pad = TKZCustomEdit::SharedImePad();
    ASSERT_NE(pad, nullptr);  // made on the first key, reused after
    EXPECT_EQ(padsSeen, (std::vector<TKzIMEPad*>{nullptr, pad}));
    // The pad is a child of the field, linked back through EditControl, and shown just below the
    // field's bottom-left corner in global coordinates.
    EXPECT_EQ(pad->parentWidget(), field);
    EXPECT_EQ(pad->EditControl, field);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->pos(), field->mapToGlobal(QPoint(0, field->height())));
    focus(after);  // leaving the field ends the pad
    EXPECT_EQ(TKZCustomEdit::SharedImePad(), nullptr);
    QApplication::processEvents();
    // Sending the deferred deletes runs the pad's pending deletion, after which the field has no
    // pad child left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(field->findChildren<TKzIMEPad*>().size(), 0);
}

TEST_F(Fields, OwnFrameOnTheChosenEdges) {
    // With no border, the line colour is drawn only on the edges the frame style names: bottom and
    // left here, not top or right.
    field->setBorderStyle(TBorderStyle::bsNone);
    field->setFrameStyle(fsBottom | fsLeft);
    field->setLineColor(Qt::red);
    focus(after);
    const QImage img = field->grab().toImage();
    const int w = img.width(), h = img.height();
    EXPECT_EQ(img.pixelColor(w / 2, h - 1), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(0, h / 2), QColor(Qt::red));
    EXPECT_NE(img.pixelColor(w / 2, 0), QColor(Qt::red));
    EXPECT_NE(img.pixelColor(w - 1, h / 2), QColor(Qt::red));
}

TEST_F(Fields, MouseEnteringAndLeavingTellsTheSiblings) {
    struct Listener : QWidget {
        using QWidget::QWidget;
        // Holds the message number of each KZNotifyEvent, in arrival order.
        std::vector<int> got;
        bool event(QEvent* e) override {
            if (e->type() == KZNotifyEvent::eventType())
                got.push_back(static_cast<KZNotifyEvent*>(e)->message());
            return QWidget::event(e);
        }
    };
    auto* listener = new Listener(&window);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(field, &enter);
    QApplication::sendEvent(field, &enter);  // already inside
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(field, &leave);
    // The two enters produce one enter notice, since the second finds the mouse already inside;
    // the leave produces the other notice.
    EXPECT_EQ(listener->got, (std::vector<int>{0x467, 0x468}));
}
