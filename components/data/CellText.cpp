#include "components/data/CellText.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QLineEdit>

bool WriteCellText(data::DataSet& ds, int column, QLineEdit* editor, QString* error) {
    const data::Field& f = ds.field(column);
    if (f.onSetText) {
        // The setter may move the focus or reload the cell: the text counts as written first.
        const auto handler = f.onSetText;
        editor->setModified(false);
        if (!ds.isEditing())
            ds.edit();
        handler(ds, editor->text());
        return true;
    }
    QVariant v;
    if (!data::DataSetModel::valueFromText(f, editor->text(), &v, error))
        return false;
    ds.setValue(column, v);
    editor->setModified(false);
    return true;
}
