/*
 * Shows message boxes in two ways: TKZMsgdlg builds its own fixed-size dialog, while the free
 * helpers send a ui::MessageRequest to MessageService. Execute fills a request whose presenter
 * builds the form with buildForm, beeps unless WAV is wavCustom, and runs the form through
 * DialogRunner. The presenter then returns the index the clicked button stored in m_result. askTwo
 * and ErrorBox pass the text through ConvertText and substitute the program's title for an empty
 * one. askTwo maps the service's button index to KZModalResult values, and TextWidthGbk and
 * LineHeight are font measurements.
 */
#include "components/controls/KZMsgDlg.h"

#include "platform/text/KZUtils.h"
#include "platform/text/Round.h"
#include "platform/ui/MessageService.h"
#include "platform/windows/DialogRunner.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 5;
// A title bar's own icon, buttons and margins beside the caption.
constexpr int kTitleBarButtons = 140;

QString appTitle(const QString& title) {
    return title.isEmpty() ? QApplication::applicationName() : title;
}

int screenWidth() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen a width of 1024 is assumed, which puts the wrap limit in buildForm
    // at 614 pixels.
    return s ? s->availableGeometry().width() : 1024;
}

ui::MsgIcon toMsgIcon(TDefaultIcons icon) {
    switch (icon) {
        case TDefaultIcons::icWarning:
            return ui::MsgIcon::Warning;
        case TDefaultIcons::icError:
            return ui::MsgIcon::Error;
        case TDefaultIcons::icInformation:
            return ui::MsgIcon::Information;
        case TDefaultIcons::icConfirmation:
            return ui::MsgIcon::Question;
        case TDefaultIcons::icNone:
            break;
    }
    return ui::MsgIcon::None;
}

QStyle::StandardPixmap toPixmap(TDefaultIcons icon) {
    switch (icon) {
        case TDefaultIcons::icWarning:
            return QStyle::SP_MessageBoxWarning;
        case TDefaultIcons::icError:
            return QStyle::SP_MessageBoxCritical;
        case TDefaultIcons::icInformation:
            return QStyle::SP_MessageBoxInformation;
        // The default covers icConfirmation and icNone. buildForm asks for a pixmap only when the
        // icon is not icNone, so in practice this is the confirmation picture.
        default:
            return QStyle::SP_MessageBoxQuestion;
    }
}

// Trailing empty captions are dropped, so {"Yes", "", ""} gives one button, while empty captions
// between others stay. A list that ends up empty gets a single OK button. buildForm and Execute
// both use this, so the request and the form agree on the number of buttons.
QStringList effectiveButtons(QStringList buttons) {
    while (!buttons.isEmpty() && buttons.last().isEmpty())
        buttons.removeLast();
    if (buttons.isEmpty())
        buttons << ui::okText();
    return buttons;
}
}  // namespace

TKZMsgdlg::TKZMsgdlg(QObject* parent) : QObject(parent), Font(QStringLiteral("宋体"), 9) {}

QDialog* TKZMsgdlg::buildForm() {
    auto* form = new QDialog;
    // The caller owns the form (Execute holds it in a unique_ptr), so closing it must not delete
    // it.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setFont(Font);
    form->setWindowTitle(Title);
    form->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->move(8, 8);
    int pictureHeight = 0;
    if (Icon != TDefaultIcons::icNone) {
        auto* pic = new QLabel(form);
        pic->setObjectName(QStringLiteral("picture"));
        pic->setPixmap(form->style()->standardIcon(toPixmap(Icon)).pixmap(32, 32));
        pic->setGeometry(10, 10, 32, 32);
        pictureHeight = 32;
        // With a picture the text starts at x = 52: the 10-pixel margin, the 32-pixel icon and
        // another 10 pixels.
        label->move(10 + 32 + 10, label->y());
    }
    // Plain text, as every message box shows it: a stored name that looks like markup is shown as
    // typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(Message.join(u'\n'));
    const QFontMetrics fm(Font);
    int widest = 0;
    for (const QString& line : Message)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int lineH = fm.height();
    int textHeight = 0;
    int width = 0;
    int height = 0;
    if (widest > 0) {
        // The form is as wide as the widest line plus the label's left offset and an 18-pixel
        // margin. For example, a 300-pixel line with no icon gives 8 + 300 + 18 = 326.
        width = widest + label->x() + 18;
        const int limit = static_cast<int>(screenWidth() * 0.6);
        if (width > limit) {
            label->setWordWrap(true);
            // The label shrinks by the overflow. With limit 614, the label at x 52 and a 700-pixel
            // line, width is 770, the overflow is 156 and the wrapped label is 544 wide.
            const int labelWidth = widest - (width - limit);
            textHeight =
                fm.boundingRect(QRect(0, 0, labelWidth, 100000), Qt::TextWordWrap, label->text())
                    .height();
            label->resize(labelWidth, textHeight);
            width = limit;
        } else {
            // Unwrapped text is one font line height per Message entry.
            textHeight = static_cast<int>(Message.size()) * lineH;
            label->resize(widest, textHeight);
        }
    }
    // With no measurable text, height stays 0 and the buttons sit at the top of the form.
    if (textHeight > 0)
        height = std::max(textHeight, pictureHeight) + 40;

    const QStringList captions = effectiveButtons(Buttons);
    const int n = static_cast<int>(captions.size());
    QList<QPushButton*> buttons;
    for (int i = 0; i < n; ++i) {
        auto* b = new QPushButton(captions[i], form);
        b->setObjectName(QStringLiteral("btn%1").arg(i));
        // Buttons go left to right from x = 8, one every 85 pixels; centring or widening below
        // moves them afterwards.
        b->setGeometry(8 + i * (kButtonWidth + kButtonGap), height, kButtonWidth, kButtonHeight);
        b->setAutoDefault(false);
        // Each button records its own index before accepting. Closing the window without a button
        // leaves the -1 that Execute set.
        QObject::connect(b, &QPushButton::clicked, form, [this, form, i] {
            m_result = i;
            form->done(QDialog::Accepted);
        });
        buttons << b;
    }
    height += kButtonHeight + 35;
    // The right edge of the last button. Two buttons give 8 + 160 + 5 = 173, so the form needs at
    // least 181 pixels; a wider form centres them by half the spare width.
    const int extent = 8 + n * kButtonWidth + (n - 1) * kButtonGap;
    if (width < extent + 8) {
        width = extent + 8;
    } else {
        const int shift = (width - extent - 8) / 2;
        for (QPushButton* b : buttons)
            b->move(b->x() + shift, b->y());
    }
    // The title bar shows the whole caption beside its icon and buttons.
    const int titleRoom =
        QFontMetrics(QApplication::font()).horizontalAdvance(Title) + kTitleBarButtons;
    // When the caption needs more room than the content, the form widens to it and the buttons
    // move right by half the difference, keeping them centred.
    if (width < titleRoom) {
        for (QPushButton* b : buttons)
            b->move(b->x() + (titleRoom - width) / 2, b->y());
        width = titleRoom;
    }
    form->setFixedSize(width, height);
    // A Default outside the button range leaves no default button and sets no focus.
    if (Default >= 0 && Default < n) {
        buttons[Default]->setDefault(true);
        buttons[Default]->setFocus();
    }
    return form;
}

int TKZMsgdlg::Execute() {
    // A dismissed dialog never reads as an earlier answer.
    m_result = -1;
    ui::MessageRequest r;
    r.caption = Title;
    r.text = Message.join(u'\n');
    r.icon = toMsgIcon(Icon);
    r.buttons = effectiveButtons(Buttons);
    r.defaultButton = Default;
    r.escapeButton = -1;
    // The presenter lets the service show this custom form; it returns the clicked index or -1.
    r.presenter = [this](const ui::MessageRequest&) {
        std::unique_ptr<QDialog> form(buildForm());
        if (WAV != TWAV::wavCustom)
            QApplication::beep();
        ui::DialogRunner::instance().exec(form.get());
        return m_result;
    };
    // Storing the service's answer makes result() report the same value Execute returns.
    m_result = ui::MessageService::instance().ask(r);
    return m_result;
}

void ShowMsg(TDefaultIcons icon, const QString& title, const QString& text) {
    TKZMsgdlg dlg;
    // Unlike askTwo and ErrorBox, the text here is shown without ConvertText.
    dlg.Buttons = QStringList{ui::okText()};
    dlg.Message = QStringList{text};
    dlg.Title = title;
    dlg.Icon = icon;
    dlg.WAV = TWAV::wavDefault;
    dlg.Execute();
}

namespace {
int askTwo(const QString& text, const QString& title, int kind, const QString& first,
           const QString& second, int firstResult, int secondResult) {
    if (kind != 1 && kind != 2)
        return mrNone;
    ui::MessageRequest r;
    r.caption = appTitle(title);
    r.text = ConvertText(text);
    r.icon = ui::MsgIcon::Question;
    r.buttons = {first, second};
    // Kind 1 focuses the first button and kind 2 the second. Escape is the second button, and any
    // answer other than index 0 counts as the second result.
    r.defaultButton = kind == 1 ? 0 : 1;
    r.escapeButton = 1;
    return ui::MessageService::instance().ask(r) == 0 ? firstResult : secondResult;
}
}  // namespace

int AskOkCancel(const QString& text, const QString& title, int kind) {
    return askTwo(text, title, kind, ui::okText(), ui::cancelText(), mrOk, mrCancel);
}

int AskYesNo(const QString& text, const QString& title, int kind) {
    return askTwo(text, title, kind, ui::yesText(), ui::noText(), mrYes, mrNo);
}

bool Confirm(const QString& title, const QString& text, int kind) {
    return AskOkCancel(text, title, kind) == mrOk;
}

void ErrorBox(const QString& text, const QString& title) {
    ui::error(appTitle(title), ConvertText(text));
}

int TextWidthGbk(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    int w = 0;
    // Going through UCS-4 measures a character outside the BMP as one piece. Summing
    // single-character advances leaves out any kerning between neighbours.
    for (char32_t c : text.toUcs4())
        w += fm.horizontalAdvance(QString::fromUcs4(&c, 1));
    return w;
}

int LineHeight(const QFont& font) {
    const int h = QFontMetrics(font).height();
    // A 16-pixel font height gives 16 + 2 = 18.
    return static_cast<int>(R(h + h / 8.0, 0));
}
