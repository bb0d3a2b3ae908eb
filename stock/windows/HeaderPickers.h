#pragma once

#include "forms/MyEdit.h"

class QWidget;

namespace stock {

// The pickers of the stock condition dialogs' look-up fields, which open on any text that is
// not exactly one row (a bill window's header declares its pickers in the window base).

// The picker of a storage look-up field: the chosen code and its name.
TMyEdit::PickerFn storagePicker(QWidget* parent);
// The goods category tree: the chosen node's key and name.
TMyEdit::PickerFn goodsCategoryPicker();
// A look-up field over a master table with its picker, on the business connection.
TMyEdit* lookupField(const char* name, const QString& table, TMyEdit::PickerFn picker,
                     QWidget* parent);

}  // namespace stock
