#pragma once

class QEvent;
class QLineEdit;
class QWidget;

// Enter on a focused button of window presses it (the system's buttons are never default
// buttons); a check box or radio button is only passed, never toggled by Enter. True when
// pressed. The dialog base's keys use it; a plain dialog calls it from its key handler.
bool PressFocusedButton(QWidget* window, const QEvent* e);
// A typed number is shown with the decimals given as soon as the user leaves the field; other
// text is left for the field's own check (SetNumberField does this too).
void ShowDecimalsOnLeave(QLineEdit* edit, int decimals);
