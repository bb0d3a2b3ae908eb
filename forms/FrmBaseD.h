#pragma once

#include <QDialog>
#include <functional>
#include <initializer_list>

// Opens AppPath("Havrel.chm") with the desktop's default program; a missing file is reported.
void OpenHelpFile();

// Base of the business windows and dialogs: InitForm runs each time the window is shown, Esc
// closes it, F1 opens the help file.
class TFrmBaseD : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBaseD(QWidget* parent = nullptr);

    // Also closes the MDI frame around the window: a dialog finishing by itself would leave it.
    void done(int result) override;

protected:
    virtual void InitForm() {}
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Esc and F1; true when the key was handled.
    bool FormKeyDown(QKeyEvent* e);
    // For an event filter: Enter moves the focus on to the next field; true when it did.
    bool EnterMovesOn(const QEvent* e);
};

class TKZCustomGrid;
// Esc in the grid, or in its cell editor, closes the window as in the window's other fields (a
// grid keeps Esc for itself otherwise). It takes the grid's onKeyDown.
void CloseOnEscape(TKZCustomGrid* grid, QDialog* window);

// Sets the input-method name of every edit, combo box, text box and grid under root to the
// login context's. The name is kept as the property "imeName"; the desktop has no per-field
// input method, so it changes nothing else.
void SetImeNames(QWidget* root);

// The system's colours.
namespace colors {
QColor cream();     // dialogs: RGB(255, 242, 222)
QColor paleBlue();  // list and bill panels: RGB(220, 232, 251)
QColor tan();       // tool bars and fixed grid cells: RGB(242, 228, 185)
QColor skyBlue();   // wait boxes
}  // namespace colors

// Paints a widget's background in a colour.
void SetBackground(QWidget* w, const QColor& c);

class QBoxLayout;
class QPushButton;
// A named button that never becomes the dialog's default button.
QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent);
class QToolBar;
class QToolButton;
// A named tool button with its hint, added at the end of a tool bar.
QToolButton* AddToolButton(QToolBar* bar, const QString& name, const QString& text,
                           const QString& hint);
// A tool button of a window's tool bar: the member that keeps it, its name, text and hint.
struct ToolButtonRow {
    QToolButton** button;
    const char* name;
    const char* text;
    const char* hint;
};
// The buttons, added in their order at the end of a tool bar.
void AddToolButtons(QToolBar* bar, std::initializer_list<ToolButtonRow> rows);
// Adds a row of buttons, right-aligned, to a layout.
void AddButtonRow(QBoxLayout* layout, const QList<QPushButton*>& buttons);
class QDateEdit;
class QLineEdit;
// A named date field of the system (TKZDateEdit: yyyy-MM-dd, typed in any usual form, with a
// drop-down calendar in Chinese) set to today.
QDateEdit* MakeDateEdit(const QString& name, QWidget* parent);
// A text field that holds a date as yyyy-MM-dd or nothing: its empty form reads "年-月-日", it
// takes digits and "-", "/" or "." only, a date typed in another usual form (text::typedDate) is
// written yyyy-MM-dd when the field is left, and leaving it with an impossible date shows a
// message and keeps the focus in it.
void SetDateField(QLineEdit* edit);
// A text field that holds a quantity, price or amount: takes a number, right-aligned, and shows
// it with the decimals given (DecimalDisplayFormat) as soon as the user leaves it.
void SetNumberField(QLineEdit* edit, int decimals);
// True for a key press of Enter or Return.
bool IsEnterKey(const QEvent* e);

// Runs a save that returns its refusal (empty: saved): a refusal is shown with ShowInfo, a
// database failure in an error box. True when saved.
bool RunSave(const std::function<QString()>& save);
