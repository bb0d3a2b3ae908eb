#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

namespace stock {

// The values a save writes into the master row, by column, in the order they were first set. A
// bill sets the same columns in the same order at every save, so its statement is made once.
class MasterValues {
public:
    QVariant& operator[](const QString& column) {
        for (auto& [key, value] : m_items)
            if (key == column)
                return value;
        m_items.append({column, QVariant()});
        return m_items.last().second;
    }
    // Empties it and keeps its room for the next save.
    void clear() { m_items.clear(); }
    qsizetype size() const { return m_items.size(); }
    const QString& column(qsizetype i) const { return m_items[i].first; }
    const QVariant& value(qsizetype i) const { return m_items[i].second; }

private:
    QList<std::pair<QString, QVariant>> m_items;
};

}  // namespace stock
