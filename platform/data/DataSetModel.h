#pragma once

#include "platform/data/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace data {

// Shows a DataSet in a view: one column per visible field, numbers in their display formats.
// Edits from the view go through the data set (edit state, then setValue).
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    DataSet* dataSet() const { return m_ds; }
    void setReadOnly(bool ro) { m_readOnly = ro; }
    // Field index of a model column and back (-1 when hidden or missing).
    int fieldOfColumn(int column) const;
    int columnOfField(int field) const;
    // Call after changing which fields are visible.
    void refreshColumns();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text a cell shows (display format applied; dates yyyy-MM-dd, times yyyy-MM-dd HH:mm:ss).
    static QString displayText(const Field& field, const QVariant& value);
    // The value a typed text gives a field: empty text null, numbers and dates checked. False
    // (with the message for the user in *error) when the text is no value of the field's kind.
    static bool valueFromText(const Field& field, const QString& text, QVariant* value,
                              QString* error = nullptr);

private:
    QPointer<DataSet> m_ds;
    QList<int> m_columns;  // visible field indexes
    bool m_readOnly = false;
};

}  // namespace data
