#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "platform/data/DataSet.h"

// Column sums over a data set, kept current while rows are added, changed and removed. Bill
// windows read the sums into their total fields; the footer grid shows them under its columns.
class TKZDBSumList : public QObject {
    Q_OBJECT
public:
    explicit TKZDBSumList(QObject* parent = nullptr);

    data::DataSet* dataSet() const { return m_ds; }
    void setDataSet(data::DataSet* ds);
    // The summed fields, in order.
    QStringList fieldNames() const { return m_fields; }
    void setFieldNames(const QStringList& names);
    void addField(const QString& name);
    void clearFields();

    bool active() const { return m_active; }
    // Switching on recomputes at once.
    void setActive(bool on);

    double sumOf(const QString& fieldName) const;
    double sum(int index) const { return m_sums.value(index); }
    int count() const { return static_cast<int>(m_fields.size()); }
    void recalc();
    // Rows added at the end: their numbers added to the sums (in row order, as a recalc adds
    // them).
    void addRows(int first, int last);

Q_SIGNALS:
    void sumListChanged();

private:
    QPointer<data::DataSet> m_ds;
    QStringList m_fields;
    QList<double> m_sums;
    bool m_active = true;
};
