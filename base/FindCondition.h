#pragma once

#include "platform/db/Condition.h"

#include <QList>
#include <QString>

// The conditions a user collects in the search dialog of a master-data list: one item per
// column, joined with "and". Values are bound, never written into the SQL text.
class FindCondition {
public:
    // How an item compares: "=" exact, "%" contains, "r%" the category key and its sub-keys.
    enum class Kind { Equals, Contains, CategoryPrefix };

    struct Item {
        QString columnsCode;   // the data column
        QString columnsName;   // its caption
        QString columnsValue;  // typed or chosen value (a category's name for CategoryPrefix)
        Kind kind = Kind::Equals;
        QString columnsOther;  // the category key for CategoryPrefix
    };

    // Input kinds of the column layout ("Edit", "ComboBox", "SpeedEdit").
    // Adds the item unless its column already has one or the value is empty; returns whether
    // it was added. categoryKey is the key chosen in the category tree ("SpeedEdit" only).
    bool add(const QString& columnsCode, const QString& columnsName, const QString& inputKind,
             const QString& value, const QString& categoryKey = {});
    void reset() { m_items.clear(); }
    const QList<Item>& items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }

    // The items joined with "and" in the order they were added; column names are taken as the
    // layout gives them (the caller checks them against the schema).
    db::Condition condition() const;

private:
    QList<Item> m_items;
};
