/*
 * Turns a layout's rows into a grid's columns and reads them back. ApplyLayout hides every field
 * of the model's data set, shows and captions the fields the rows name, has the model rebuild its
 * columns, then moves the header sections into the rows' order and sets their widths.
 * DisplayedColumns walks the header in screen order and gives each shown column's field name and
 * width.
 */
#include "forms/LayoutGrid.h"

#include "platform/data/DataSetModel.h"

#include <QHeaderView>
#include <QTableView>

void ApplyLayout(QTableView* view, data::DataSetModel* model, const QList<LayoutColumn>& rows) {
    data::DataSet* ds = model->dataSet();
    QList<int> fieldsInOrder;
    for (int i = 0; i < ds->fieldCount(); ++i)
        ds->field(i).visible = false;
    for (const LayoutColumn& row : rows) {
        const int f = ds->fieldIndex(row.code);
        // A second row naming the same field is skipped, so the field keeps the place of the first
        // row that names it.
        if (f < 0 || fieldsInOrder.contains(f))
            continue;
        const LayoutColumn& source = rows[ColumnLayouts::findColumn(rows, row.code)];
        data::Field& field = ds->field(f);
        field.visible = true;
        field.caption = source.caption;
        fieldsInOrder << f;
    }
    // Re-enabling the data set resets the model over the new set of columns.
    ds->disableControls();
    ds->enableControls();
    QHeaderView* header = view->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    for (int i = 0; i < fieldsInOrder.size(); ++i) {
        const int col = model->columnOfField(fieldsInOrder[i]);
        // Fields 0..i-1 already hold visual places 0..i-1, so moving this one to place i leaves
        // them where they are: for rows naming b then a, b goes to 0, then a to 1.
        header->moveSection(header->visualIndex(col), i);
        const int r = ColumnLayouts::findColumn(rows, ds->field(fieldsInOrder[i]).name);
        view->setColumnWidth(col, rows[r].width);
    }
}

QList<QPair<QString, int>> DisplayedColumns(const QTableView* view,
                                            const data::DataSetModel* model) {
    QList<QPair<QString, int>> out;
    const QHeaderView* header = view->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        const int f = model->fieldOfColumn(logical);
        // Header columns that stand for no field of the data set are left out of the saved layout.
        if (f < 0)
            continue;
        out.append({model->dataSet()->field(f).name, header->sectionSize(logical)});
    }
    return out;
}
