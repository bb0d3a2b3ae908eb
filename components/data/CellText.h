#pragma once

#include <QString>

class QLineEdit;
namespace data {
class DataSet;
}  // namespace data

// Writes a cell editor's text into a column of the data set's current row: through the field's
// own setter when it has one, else converted by the field's type. False, with the reason, when
// the text does not convert; the editor then stays modified.
bool WriteCellText(data::DataSet& ds, int column, QLineEdit* editor, QString* error);
