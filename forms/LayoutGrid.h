#pragma once

#include "base/ColumnLayout.h"

#include <QList>
#include <QPair>

class QTableView;
namespace data {
class DataSet;
class DataSetModel;
}  // namespace data

// Builds a grid's columns from the visible rows of its layout: the layout's fields only, in
// its order, with its captions and widths, titles centred. Rows naming no field are skipped.
void ApplyLayout(QTableView* view, data::DataSetModel* model, const QList<LayoutColumn>& rows);
// The grid's shown columns in screen order with their widths, as a layout save stores them.
QList<QPair<QString, int>> DisplayedColumns(const QTableView* view,
                                            const data::DataSetModel* model);
