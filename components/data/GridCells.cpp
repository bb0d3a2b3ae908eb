/*
 * Reads a grid's or data set's columns and cells for the file writers. A constructor fixes the
 * OutColumn list once: the grid's visible columns, every field, or named fields. Cells are then
 * read from the data set by row and column on each call. value(), plainText() and shownText() give
 * the stored, plain and displayed forms. The static shownText() holds the display rule, look-up
 * fields included, and the chart and printout share it.
 */
#include "components/data/GridCells.h"

#include "components/data/KZDBGrid.h"
#include "components/data/TitleSort.h"
#include "platform/data/DataSetModel.h"

namespace {
// Fills only the field-related members; a negative field, or no data set, leaves the defaults,
// which means kind None and no type.
OutColumn columnOf(const data::DataSet* ds, int field) {
    OutColumn o;
    o.field = field;
    if (ds && field >= 0) {
        const data::Field& f = ds->field(field);
        o.fieldName = f.name;
        o.kind = GridCells::kindOf(f);
        o.type = f.type;
        o.displayFormat = f.displayFormat;
    }
    return o;
}
}  // namespace

GridCells::GridCells(const TKZCustomDBGrid* grid) : m_ds(grid ? grid->dataSource() : nullptr) {
    if (!grid)
        return;
    const TKZDBGridColumns* cols = grid->columns();
    for (int i = 0; i < cols->count(); ++i) {
        const TKZColumn* c = cols->item(i);
        if (!c->visible())
            continue;
        // Without a data set the field index is never asked for, so the column stays field-less
        // and its cells read as empty.
        OutColumn o = columnOf(m_ds, m_ds ? c->fieldIndex() : -1);
        // The position among all of the grid's columns, hidden ones counted, not among the visible
        // ones.
        o.gridColumn = i;
        o.fieldName = c->fieldName();
        o.caption = TitleSort::plainCaption(c->title()->caption());
        o.width = c->width();
        m_columns << o;
    }
}

GridCells::GridCells(const data::DataSet* ds) : m_ds(ds) {
    if (!ds)
        return;
    for (int fi = 0; fi < ds->fieldCount(); ++fi)
        addField(fi);
}

GridCells::GridCells(const data::DataSet* ds, const QStringList& fieldNames) : m_ds(ds) {
    if (!ds)
        return;
    for (const QString& name : fieldNames)
        if (const int fi = ds->fieldIndex(name); fi >= 0)
            addField(fi);
}

void GridCells::addField(int field) {
    OutColumn o = columnOf(m_ds, field);
    // A bare data set has no captions, so the field's title is used instead.
    o.caption = m_ds->field(field).title();
    m_columns << o;
}

bool GridCells::active() const {
    return m_ds && m_ds->isActive();
}

int GridCells::rowCount() const {
    return m_ds ? m_ds->recordCount() : 0;
}

CellKind GridCells::kindOf(const data::Field& f) {
    // Tested before the type, since a look-up field's cells are the looked-up text whatever its
    // own type is.
    if (f.isLookup())
        return CellKind::Lookup;
    switch (f.type) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            return CellKind::Number;
        case QMetaType::Bool:
            return CellKind::Bool;
        case QMetaType::QDate:
            return CellKind::Date;
        case QMetaType::QDateTime:
            return CellKind::DateTime;
        default:
            return CellKind::Text;
    }
}

QString GridCells::shownText(const data::DataSet& ds, int row, int field) {
    const data::Field& f = ds.field(field);
    // The key fields are a ';' list: empty parts are skipped and names trimmed, and their values
    // on this row are searched for in the look-up data set. No match gives empty text.
    if (f.isLookup()) {
        QVariantList keys;
        for (const QString& k : f.keyFields.split(u';', Qt::SkipEmptyParts))
            keys << ds.valueAt(row, k.trimmed());
        const int r = f.lookupDataSet->findRow(f.lookupKeyFields, keys);
        return r < 0 ? QString() : f.lookupDataSet->valueAt(r, f.lookupResultField).toString();
    }
    return data::DataSetModel::displayText(f, ds.valueAt(row, field));
}

QVariant GridCells::value(int row, int col) const {
    const OutColumn& c = m_columns[col];
    if (c.field < 0)
        return {};
    if (c.kind == CellKind::Lookup)
        return shownText(*m_ds, row, c.field);
    return m_ds->valueAt(row, c.field);
}

QString GridCells::plainText(int row, int col) const {
    const QVariant v = value(row, col);
    // Empty and null values both give empty text, so a missing number is never written as 0.
    if (v.isNull() || !v.isValid())
        return {};
    if (m_columns[col].kind == CellKind::Lookup)
        return v.toString();
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return data::DataSetModel::displayText(m_ds->field(m_columns[col].field), v);
    switch (m_columns[col].type) {
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float:
            // Fifteen significant digits drop binary noise: 0.1+0.2, stored as
            // 0.30000000000000004, is written as 0.3.
            return QString::number(v.toDouble(), 'g', 15);
        default:
            return v.toString();
    }
}

QString GridCells::shownText(int row, int col) const {
    const OutColumn& c = m_columns[col];
    return c.field < 0 ? QString() : shownText(*m_ds, row, c.field);
}

// Replaces the target's fields with text fields c0, c1 and so on, one per column, then appends one
// record per row holding the shown texts. It ends on the first record, so a reader of rows starts
// at the top.
void GridCells::copyShownText(data::DataSet& rows) const {
    QList<data::Field> fields;
    for (int i = 0; i < m_columns.size(); ++i)
        fields.append(data::Field(QStringLiteral("c%1").arg(i)));
    rows.setFields(fields);
    rows.open();
    for (int r = 0; r < rowCount(); ++r) {
        rows.append();
        for (int i = 0; i < m_columns.size(); ++i)
            rows.setValue(i, shownText(r, i));
        rows.post();
    }
    rows.first();
}

int GridCells::fieldIndex(const QString& name) const {
    return m_ds ? m_ds->fieldIndex(name) : -1;
}

QVariant GridCells::fieldValue(int row, int field) const {
    return m_ds && field >= 0 ? m_ds->valueAt(row, field) : QVariant();
}
