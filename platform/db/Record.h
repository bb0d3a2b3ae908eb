#pragma once

#include <QStringList>
#include <QVariant>
#include <utility>

namespace db {

// One row of a query with its column names, looked up by name as QSqlRecord looks them up (any
// case), without copying a field per look-up. Rows of the same shape share one list of names.
class Record {
public:
    Record() = default;
    Record(QStringList names, QVariantList values)
        : m_names(std::move(names)), m_values(std::move(values)) {}

    bool isEmpty() const { return m_values.isEmpty(); }
    int count() const { return int(m_values.size()); }
    // The column's place, or -1 when the row has no such column.
    int indexOf(QStringView name) const {
        // Names are nearly always asked as the schema spells them: those first.
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i] == name)
                return int(i);
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // An invalid QVariant for a column the row does not have.
    QVariant value(int i) const { return m_values.value(i); }
    QVariant value(QStringView name) const { return value(indexOf(name)); }

private:
    QStringList m_names;
    QVariantList m_values;
};

}  // namespace db
