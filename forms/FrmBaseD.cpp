/*
 * Holds the helpers shared by the system's dialogs and the TFrmBaseD base. The helpers make named
 * buttons that never become a default, fill tool-bar rows, set up date and number text fields that
 * are checked or formatted when left, and paint backgrounds in the system's colours. TFrmBaseD
 * calls InitForm on every programmatic show and turns Esc into reject and F1 into the help file.
 * It lets Enter press a focused push button and closes the MDI frame around it when done. RunSave
 * turns a save's refusal or database error into a message.
 */
#include "forms/FrmBaseD.h"

#include "forms/FieldKeys.h"
#include "forms/WindowBars.h"
#include "platform/text/TypedDate.h"

#include "base/Function.h"
#include "base/LoginContext.h"
#include "components/controls/KZDateEdit.h"
#include "components/controls/KZNumberInput.h"
#include "components/data/KZGrids.h"
#include "platform/db/DbError.h"
#include "platform/text/DateText.h"
#include "platform/text/KZUtils.h"
#include "platform/text/NumberFormat.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Translations.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

void OpenHelpFile() {
    const QString file = AppPath(QStringLiteral("Havrel.chm"));
    // A missing file and a failed open give the same error, naming the full path.
    if (!QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ui::error(QString(), QStringLiteral("无法打开帮助文件 ") + file);
}

void SetImeNames(QWidget* root) {
    const QString name = Login().CurrImeName;
    // Only fields that exist now get the name; a field added later does not.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QAbstractItemView*>(w))
            w->setProperty("imeName", name);
}

namespace colors {
QColor cream() {
    return QColor(255, 242, 222);
}
QColor paleBlue() {
    return QColor(220, 232, 251);
}
QColor tan() {
    return QColor(242, 228, 185);
}
QColor skyBlue() {
    return QColor(166, 202, 240);
}
}  // namespace colors

void SetBackground(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    // Without auto-fill the palette's Window colour is not painted behind a child widget.
    w->setAutoFillBackground(true);
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With auto-default off, Enter never goes to a button through QDialog's default handling;
    // PressFocusedButton decides instead.
    b->setAutoDefault(false);
    return b;
}

QToolButton* AddToolButton(QToolBar* bar, const QString& name, const QString& text,
                           const QString& hint) {
    QToolButton* b = MakeToolButton(bar, name, text, hint);
    bar->addWidget(b);
    return b;
}

void AddToolButtons(QToolBar* bar, std::initializer_list<ToolButtonRow> rows) {
    for (const ToolButtonRow& r : rows)
        *r.button = AddToolButton(bar, QString::fromUtf8(r.name), QString::fromUtf8(r.text),
                                  QString::fromUtf8(r.hint));
}

void AddButtonRow(QBoxLayout* layout, const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    // The stretch comes first, so it pushes the buttons to the right.
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
}

QDateEdit* MakeDateEdit(const QString& name, QWidget* parent) {
    auto* d = new TKZDateEdit(QDate::currentDate(), parent);
    d->setObjectName(name);
    return d;
}

namespace {
// Checks a date field when the user leaves it.
class DateFieldGuard : public QObject {
public:
    // The guard is a child of the edit, so it is deleted together with it.
    explicit DateFieldGuard(QLineEdit* edit) : QObject(edit), m_edit(edit) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // m_busy blocks re-entry while the message is up, since the message and the refocus below
        // raise FocusOut again.
        if (o != m_edit || e->type() != QEvent::FocusOut || m_busy)
            return false;
        // A date typed in another common form is written as the system writes dates.
        if (const QDate typed = text::typedDate(m_edit->text()); typed.isValid())
            m_edit->setText(text::dateText(typed));
        // Only the user going to another field is checked: not the dialog moving the focus
        // itself (after a refused save), nor a button (a save refuses the date, a cancel drops
        // it).
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // At FocusOut the application's focus widget is the one taking the focus, so a click on a
        // button is not counted as leaving.
        const bool byUser = (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
                             why == Qt::MouseFocusReason) &&
                            !qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        // An empty field, a valid date, or a window that is closing passes without a message.
        if (!byUser || text::isDateTextOrEmpty(m_edit->text()) || !m_edit->window()->isVisible())
            return false;
        m_busy = true;
        ShowInfo(text::badDateMessage());
        // The focus goes back with the text selected, so the next keys replace the bad date. False
        // lets the edit still handle its own focus-out.
        m_edit->setFocus();
        m_edit->selectAll();
        m_busy = false;
        return false;
    }

private:
    QLineEdit* m_edit;
    bool m_busy = false;
};
}  // namespace

namespace {
// Writes a typed number with the field's decimals when the user leaves it.
class NumberFieldFormat : public QObject {
public:
    NumberFieldFormat(QLineEdit* edit, int decimals)
        : QObject(edit), m_edit(edit), m_format(DecimalDisplayFormat(decimals)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != m_edit || e->type() != QEvent::FocusOut)
            return false;
        bool ok = false;
        // The C locale reads only a dot as the decimal point. Text that does not parse is left as
        // typed.
        const double v = QLocale::c().toDouble(m_edit->text().trimmed(), &ok);
        if (ok)
            m_edit->setText(text::formatFloat(m_format, v));
        return false;
    }

private:
    QLineEdit* m_edit;
    QString m_format;
};
}  // namespace

void SetNumberField(QLineEdit* edit, int decimals) {
    SetNumberInput(edit);
    ShowDecimalsOnLeave(edit, decimals);
}

void ShowDecimalsOnLeave(QLineEdit* edit, int decimals) {
    // The filter is owned by the edit, so each call adds one more filter.
    edit->installEventFilter(new NumberFieldFormat(edit, decimals));
}

void SetDateField(QLineEdit* edit) {
    edit->setPlaceholderText(QStringLiteral("年-月-日"));
    edit->setMaxLength(10);
    // Up to eight bare digits, or a four-digit year, a separator and up to two digits each for
    // month and day. For example, "20240315" and "2024/3/15" can be typed, but "15.03.2024" is
    // refused because the year must come first.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,8}|[0-9]{4}[-/.][0-9]{0,2}([-/.][0-9]{0,2})?")),
        edit));
    // The validator only limits typing; the guard normalises the text and checks the date when the
    // field is left.
    edit->installEventFilter(new DateFieldGuard(edit));
}

bool IsEnterKey(const QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<const QKeyEvent*>(e)->key();
    // Both the main Return key and the keypad Enter count.
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

TFrmBaseD::TFrmBaseD(QWidget* parent) : QDialog(parent) {
    setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    setSizeGripEnabled(false);
}

void TFrmBaseD::done(int result) {
    QDialog::done(result);
    // The dialog finishes first, so its result and finished signal come before the frame closes. A
    // frame is closed only when the parent is an MDI sub-window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
}

void TFrmBaseD::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The focus mark shows however the focus got where it is (Enter moves it, as does a message
    // that points at a field), not only after a Tab.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // A show by the window system, such as restoring from minimised, does not run InitForm again.
    if (!e->spontaneous())
        InitForm();
}

bool TFrmBaseD::FormKeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (e->key() == Qt::Key_F1) {
        OpenHelpFile();
        return true;
    }
    // Any other key returns false, so the caller can go on to its own handling.
    return PressFocusedButton(this, e);
}

void CloseOnEscape(TKZCustomGrid* grid, QDialog* window) {
    grid->onKeyDown = [window](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Escape) {
            // Clearing the key leaves the grid nothing to act on after the dialog is rejected.
            // This replaces any earlier onKeyDown.
            key = 0;
            window->reject();
        }
    };
}

bool PressFocusedButton(QWidget* window, const QEvent* e) {
    if (!IsEnterKey(e))
        return false;
    auto* b = qobject_cast<QAbstractButton*>(window->focusWidget());
    // Check boxes and radio buttons are left alone so that Enter never toggles them. A focus
    // outside any button returns false.
    if (!b || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
        return false;
    // click() emits clicked as a mouse press would, which runs whatever the button is connected
    // to.
    b->click();
    return true;
}

bool TFrmBaseD::EnterMovesOn(const QEvent* e) {
    if (!IsEnterKey(e))
        return false;
    focusNextChild();
    return true;
}

void TFrmBaseD::keyPressEvent(QKeyEvent* e) {
    // Unhandled keys go to QDialog's own key handling.
    if (!FormKeyDown(e))
        QDialog::keyPressEvent(e);
}

bool RunSave(const std::function<QString()>& save) {
    try {
        const QString refusal = save();
        if (!refusal.isEmpty()) {
            ShowInfo(refusal);
            return false;
        }
    } catch (const db::DbError& e) {
        ui::error(QString(), e.message());
        return false;
    }
    return true;
}
