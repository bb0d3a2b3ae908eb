/*
 * Presents a DataSet as a Qt table: rows are its records, columns its visible fields, mapped
 * through m_columns. The constructor turns each DataSet signal into the matching model
 * notification, while displayText and valueFromText convert between stored values and the text a
 * view shows or an editor returns. Edits go through setData, which moves the data set to the
 * edited row before writing.
 */
#include "platform/data/DataSetModel.h"

#include "platform/text/DateText.h"
#include "platform/text/NumberFormat.h"

namespace data {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_ds(dataSet) {
    refreshColumns();
    // A reset rebuilds the column list inside the model reset, so views never see a column count
    // out of step; it is the only place after construction where fields newly shown or hidden are
    // picked up.
    connect(m_ds, &DataSet::rowsReset, this, [this] {
        beginResetModel();
        refreshColumns();
        endResetModel();
    });
    connect(m_ds, &DataSet::rowInserted, this, [this](int row) {
        // The row is already in the data set when the signal comes; begin and end only tell the
        // views.
        beginInsertRows({}, row, row);
        endInsertRows();
    });
    connect(m_ds, &DataSet::rowsAppended, this, [this](int first, int last) {
        beginInsertRows({}, first, last);
        endInsertRows();
    });
    // Moved rows and a filled column give no range, so the whole table is reported changed; an
    // empty table is skipped, as index(rowCount() - 1, …) would be invalid.
    const auto allChanged = [this] {
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    };
    connect(m_ds, &DataSet::rowsMoved, this, allChanged);
    connect(m_ds, &DataSet::columnFilled, this, allChanged);
    connect(m_ds, &DataSet::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
    });
    connect(m_ds, &DataSet::valueChanged, this, [this](int row, int field) {
        // A change to a hidden field has no column (-1) and is not reported.
        const int c = columnOfField(field);
        if (c >= 0)
            Q_EMIT dataChanged(index(row, c), index(row, c));
    });
}

void DataSetModel::refreshColumns() {
    m_columns.clear();
    if (!m_ds)
        return;
    // Visible fields in their field order.
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i).visible)
            m_columns << i;
}

int DataSetModel::fieldOfColumn(int column) const {
    return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
}

int DataSetModel::columnOfField(int field) const {
    // -1 for a hidden or unknown field.
    return static_cast<int>(m_columns.indexOf(field));
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

bool DataSetModel::valueFromText(const Field& field, const QString& text, QVariant* value,
                                 QString* error) {
    // Blank text, spaces included, clears the value to a null QVariant.
    if (text.trimmed().isEmpty()) {
        *value = QVariant();
        return true;
    }
    switch (field.type) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong: {
            // Every numeric type, integer ones too, takes the parsed double once it passes
            // text::isBookNumber; the messages say the text is not a valid number, or is out of
            // range (absolute value at most 1000000000000).
            double d = 0;
            if (!text::parseNumber(text, &d)) {
                if (error)
                    *error = u"'" + text + u"' 不是有效的数值";
                return false;
            }
            if (!text::isBookNumber(d)) {
                if (error)
                    *error = u"'" + text + u"' 超出范围(绝对值不能超过1000000000000)";
                return false;
            }
            *value = d;
            return true;
        }
        case QMetaType::QDate: {
            const QDate d = text::parseDate(text);
            if (!d.isValid()) {
                if (error)
                    *error = u"'" + text + u"' 不是有效的日期";
                return false;
            }
            *value = text::dateText(d);
            return true;
        }
        default:
            *value = text;
            return true;
    }
}

QString DataSetModel::displayText(const Field& field, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    // A date or time held as such is shown as the system writes dates, not in Qt's ISO form.
    if (value.typeId() == QMetaType::QDateTime)
        return field.type == QMetaType::QDate ? text::dateText(value.toDateTime().date())
                                              : text::dateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return text::dateText(value.toDate());
    switch (field.type) {
        case QMetaType::Double:
        case QMetaType::Float:
            // Without a display format a real number shows through text::shortest.
            if (!field.displayFormat.isEmpty())
                return text::formatFloat(field.displayFormat, value.toDouble());
            return text::shortest(value.toDouble());
        case QMetaType::Int:
        case QMetaType::LongLong:
            // SQLite gives a whole sum as an integer; the column's decimals still apply.
            if (text::isNumberFormat(field.displayFormat))
                return text::formatFloat(field.displayFormat, value.toDouble());
            return value.toString();
        case QMetaType::Bool:
            // True shows as a check mark, false as nothing.
            return value.toBool() ? QStringLiteral("√") : QString();
        default:
            return value.toString();
    }
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!m_ds || !index.isValid())
        return {};
    const int f = fieldOfColumn(index.column());
    if (f < 0)
        return {};
    const Field& field = m_ds->field(f);
    const QVariant v = m_ds->valueAt(index.row(), f);
    switch (role) {
        case Qt::DisplayRole:
            return displayText(field, v);
        case Qt::EditRole:
            // Editors get the stored value unconverted.
            return v;
        case Qt::TextAlignmentRole:
            // Double, Int and LongLong align right; every other type aligns left.
            if (field.type == QMetaType::Double || field.type == QMetaType::Int ||
                field.type == QMetaType::LongLong)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_ds || role != Qt::EditRole || !index.isValid())
        return false;
    const int f = fieldOfColumn(index.column());
    if (f < 0 || m_ds->field(f).readOnly)
        return false;
    // DataSet::setValue takes no row, so the data set is moved to the edited row first; a refused
    // move fails the edit.
    if (m_ds->currentRow() != index.row() && !m_ds->moveTo(index.row()))
        return false;
    m_ds->setValue(f, value);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole || !m_ds)
        return QAbstractTableModel::headerData(section, o, role);
    if (o == Qt::Vertical)
        return section + 1;
    const int f = fieldOfColumn(section);
    return f < 0 ? QVariant() : QVariant(m_ds->field(f).title());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const int f = fieldOfColumn(index.column());
    // Editable only when neither the model nor the field is read-only.
    if (!m_readOnly && f >= 0 && !m_ds->field(f).readOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

}  // namespace data
