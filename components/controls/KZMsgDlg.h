#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

class QDialog;
class QPainter;

// Answers of the message-box wrappers, as the old platform numbered them.
enum KZModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class TWAV { wavCustom, wavAsterisk, wavExclamation, wavQuestion, wavDefault };
enum class TDefaultIcons { icWarning, icError, icInformation, icConfirmation, icNone };

// The system's message dialog: an icon, the message lines and one button per caption; the
// result is the index of the button pressed (-1 when closed without a button).
class TKZMsgdlg : public QObject {
    Q_OBJECT
public:
    explicit TKZMsgdlg(QObject* parent = nullptr);

    QStringList Buttons;
    QStringList Message;
    QString Title;
    TWAV WAV = TWAV::wavCustom;
    QFont Font;
    TDefaultIcons Icon = TDefaultIcons::icNone;
    int Default = 0;

    int Execute();
    int result() const { return m_result; }

    // Builds the dialog as Execute shows it (its buttons are named "btn0", "btn1", ...).
    QDialog* buildForm();

private:
    int m_result = -1;
};

// One "确定" button with the text.
void ShowMsg(TDefaultIcons icon, const QString& title, const QString& text);
// True when AskOkCancel(text, title, kind) answers OK.
bool Confirm(const QString& title, const QString& text, int kind);
// kind 1: OK/Cancel (Yes/No) with OK (Yes) focused; kind 2: the second button focused;
// any other kind shows nothing and returns mrNone. An empty title becomes the program's title.
int AskOkCancel(const QString& text, const QString& title, int kind);
int AskYesNo(const QString& text, const QString& title, int kind);
void ErrorBox(const QString& text, const QString& title);

// Sum of the widths of the text's characters (a CJK character measured as one piece).
int TextWidthGbk(const QFont& font, const QString& text);
// Round(text height + text height / 8), ties to even.
int LineHeight(const QFont& font);
