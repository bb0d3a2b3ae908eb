#pragma once

#include "forms/HeaderFields.h"

#include <QString>

class QWidget;

// The picker of a master table's rows for a header field: Storage, Operationer, AccountSet,
// Client or Supplier.
THeaderFields::PickerMaker CodePicker(const QString& table, QWidget* parent);

// An account field's kind: the account picker; a name that is no account is cleared when left.
THeaderFields::CodeKind AccountCode(QWidget* parent);
