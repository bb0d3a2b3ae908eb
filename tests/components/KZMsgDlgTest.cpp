/*
 * Checks the message dialog that TKZMsgdlg builds from its Buttons, Message, Title, Icon and
 * Default fields, and the message helpers around it. buildForm returns the dialog without showing
 * it, so layout can be measured directly. The tests look at button sizes and centring, label
 * placement, wrapping against the screen and width against the title. For Execute and
 * ui::information, a ui::ScriptedDialogs object runs the callback given to onNext on the next
 * dialog shown, so that callback must be queued before the call that opens the dialog. The wrapper
 * tests read what ui::ScriptedMessages recorded for each request.
 */
#include "components/controls/KZMsgDlg.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// Collects the buttons named "btn0", "btn1" and so on, stopping at the first missing index. The
// result is in button order, and a gap in the numbering ends it early.
QList<QPushButton*> buttonsOf(QDialog* d) {
    QList<QPushButton*> out;
    for (int i = 0;; ++i) {
        auto* b = d->findChild<QPushButton*>(QStringLiteral("btn%1").arg(i));
        if (!b)
            return out;
        out << b;
    }
}

// Presses the button with the caption in the next dialog shown.
void pressNext(ui::ScriptedDialogs& dialogs, const QString& caption) {
    // The caption is captured by value because the lambda runs later, when the dialog opens. Every
    // button with that text is clicked; if none matches, nothing is clicked.
    dialogs.onNext([caption](QDialog* d) {
        for (QPushButton* b : buttonsOf(d))
            if (b->text() == caption)
                b->click();
    });
}
}  // namespace

TEST(KZMsgdlg, ButtonLayoutAndResult) {
    ui::ScriptedDialogs dialogs;
    TKZMsgdlg dlg;
    // The empty third caption checks that an empty entry makes no button.
    dlg.Buttons = {QStringLiteral("是"), QStringLiteral("否"), QString()};
    dlg.Message = {QStringLiteral("是否保存？")};
    dlg.Title = QStringLiteral("提示");
    dlg.Icon = TDefaultIcons::icConfirmation;
    // Default indexes the buttons that are made, so 1 picks "否", the second button.
    dlg.Default = 1;

    std::unique_ptr<QDialog> form(dlg.buildForm());
    const QList<QPushButton*> bs = buttonsOf(form.get());
    ASSERT_EQ(bs.size(), 2);  // the trailing empty caption is dropped
    for (QPushButton* b : bs)
        EXPECT_EQ(b->size(), QSize(80, 25));
    // 85 is the 80 pixel button width plus a 5 pixel gap.
    EXPECT_EQ(bs[1]->x() - bs[0]->x(), 85);
    // The buttons sit in the middle of the dialog.
    const int left = bs[0]->x();
    // Right margin: the form width minus the right edge of the second button, which is its x plus
    // its width of 80.
    const int right = form->width() - (bs[1]->x() + 80);
    EXPECT_LE(std::abs(left - right), 9);
    EXPECT_TRUE(bs[1]->isDefault());
    EXPECT_NE(form->findChild<QLabel*>(QStringLiteral("picture")), nullptr);
    // With an icon the label starts at x 52, against x 8 with no icon in NoButtonsGiveOneOk.
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("label"))->x(), 52);

    pressNext(dialogs, QStringLiteral("否"));
    // Execute returns the index of the pressed button, and result() keeps the same index.
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(dlg.result(), 1);
    // Closed without a button: no earlier answer is reported.
    dialogs.onNext([](QDialog* d) { d->reject(); });
    // After a reject the answer is -1, not the 1 from the previous run.
    EXPECT_EQ(dlg.Execute(), -1);
}

// The system's own box shows its text as plain text, as every message box does.
TEST(KZMsgdlg, ShowsItsTextAsPlainText) {
    TKZMsgdlg dlg;
    // The message is HTML markup, which the label must show literally.
    dlg.Message = {QStringLiteral("<font color=red>老板的电脑</font>")};
    std::unique_ptr<QDialog> form(dlg.buildForm());
    auto* label = form->findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), dlg.Message.first());
}

TEST(KZMsgdlg, NoButtonsGiveOneOk) {
    ui::ScriptedDialogs dialogs;
    TKZMsgdlg dlg;
    dlg.Message = {QStringLiteral("完成")};
    std::unique_ptr<QDialog> form(dlg.buildForm());
    const QList<QPushButton*> bs = buttonsOf(form.get());
    ASSERT_EQ(bs.size(), 1);
    EXPECT_EQ(bs[0]->text(), QStringLiteral("确定"));
    // With no Buttons given there is a single "确定" button at index 0, and with no icon the label
    // starts at x 8.
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("label"))->x(), 8);
    pressNext(dialogs, QStringLiteral("确定"));
    EXPECT_EQ(dlg.Execute(), 0);
}

TEST(KZMsgdlg, WideMessageWrapsAtSixtyPercentOfTheScreen) {
    TKZMsgdlg dlg;
    dlg.Message = {QString(400, QChar(u'宽'))};
    std::unique_ptr<QDialog> form(dlg.buildForm());
    // 60% of the primary screen's available width, truncated; for example, 1920 gives 1152.
    const int limit =
        static_cast<int>(QGuiApplication::primaryScreen()->availableGeometry().width() * 0.6);
    EXPECT_EQ(form->width(), limit);
    EXPECT_TRUE(form->findChild<QLabel*>(QStringLiteral("label"))->wordWrap());
}

TEST(KZMsgdlg, ShortMessagesKeepTheWholeTitleInSight) {
    const QString title = QStringLiteral("栖木进销存管理系统6.0 - 库存数量提示");
    const int titleWidth = QFontMetrics(QApplication::font()).horizontalAdvance(title);
    TKZMsgdlg dlg;
    dlg.Title = title;
    dlg.Message = {QStringLiteral("好")};
    std::unique_ptr<QDialog> form(dlg.buildForm());
    // The dialog is at least 100 pixels wider than the title, even though the message is one
    // character.
    EXPECT_GE(form->width(), titleWidth + 100);
    const QList<QPushButton*> bs = buttonsOf(form.get());
    ASSERT_EQ(bs.size(), 1);
    // The single button's left margin (x) and right margin (width - x - button width) differ by at
    // most 9 pixels.
    EXPECT_LE(std::abs(bs[0]->x() - (form->width() - bs[0]->x() - bs[0]->width())), 9);

    // The standard box too.
    ui::ScriptedDialogs dialogs;
    int shownWidth = 0;
    // The dialog is shown before its width is read, then accepted so that ui::information returns.
    dialogs.onNext([&shownWidth](QDialog* d) {
        d->show();
        shownWidth = d->width();
        d->accept();
    });
    ui::information(title, QStringLiteral("好"));
    EXPECT_GE(shownWidth, titleWidth + 100);
}

TEST(MessageWrappers, KindsAndAnswers) {
    ui::ScriptedMessages msgs;
    // A default of 3 has no button in a yes/no question: the result is mrNone and no request is
    // recorded.
    EXPECT_EQ(AskYesNo(QStringLiteral("继续？"), QString(), 3), mrNone);
    EXPECT_TRUE(msgs.requests().isEmpty());
    // The answer follows the default: 1 gives mrYes with defaultButton 0, and 2 gives mrNo with
    // defaultButton 1.
    EXPECT_EQ(AskYesNo(QStringLiteral("继续？"), QStringLiteral("T"), 1), mrYes);
    EXPECT_EQ(msgs.requests().last().defaultButton, 0);
    EXPECT_EQ(AskYesNo(QStringLiteral("继续？"), QStringLiteral("T"), 2), mrNo);
    EXPECT_EQ(msgs.requests().last().defaultButton, 1);
    // The queued cancel answer is used by the next Confirm only, so that one returns false and the
    // one after returns true.
    msgs.answer(ui::cancelText());
    EXPECT_FALSE(Confirm(QStringLiteral("删除"), QStringLiteral("删除吗？"), 1));
    EXPECT_TRUE(Confirm(QStringLiteral("删除"), QStringLiteral("删除吗？"), 1));
    // With an empty caption, the request still carries a non-empty caption and the Error icon.
    ErrorBox(QStringLiteral("库存不足"), QString());
    EXPECT_EQ(msgs.requests().last().icon, ui::MsgIcon::Error);
    EXPECT_FALSE(msgs.requests().last().caption.isEmpty());  // the program's title
    ShowMsg(TDefaultIcons::icWarning, QStringLiteral("注意"), QStringLiteral("列不能为空"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("列不能为空"));
}

TEST(TextMetrics, WidthOfMixedTextIsTheSumOfItsPieces) {
    const QFont f(QStringLiteral("WenQuanYi Micro Hei"), 9);
    const QString ascii = QStringLiteral("ABC12");
    const QString cjk = QStringLiteral("商品名称");
    // Width is additive: the mixed text measures the same as its ASCII and CJK parts added
    // together.
    EXPECT_EQ(TextWidthGbk(f, ascii + cjk), TextWidthGbk(f, ascii) + TextWidthGbk(f, cjk));
    EXPECT_GT(TextWidthGbk(f, cjk), 0);
    const int h = QFontMetrics(f).height();
    EXPECT_GE(LineHeight(f), h);
}
