#pragma once

#include "forms/HeaderFields.h"

#include <QString>

class QWidget;

// The picker of a master table's rows for a header field: Storage, Operationer, AccountSet,
// Client or Supplier.
THeaderFields::PickerMaker CodePicker(const QString& table, QWidget* parent);

// An account field's kind: the account picker; an account found by its name or initials, as a
// client is; a text that names none is refused.
THeaderFields::CodeKind AccountCode(QWidget* parent);
