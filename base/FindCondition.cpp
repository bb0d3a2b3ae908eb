/*
 * Collects the search dialog's conditions, one per column, and turns them into one db::Condition:
 * add picks each item's comparison from its input kind, and condition joins the items in the order
 * added.
 */
#include "base/FindCondition.h"

bool FindCondition::add(const QString& columnsCode, const QString& columnsName,
                        const QString& inputKind, const QString& value,
                        const QString& categoryKey) {
    // Column codes match without case, so "ID" after "Id" is refused.
    for (const Item& i : m_items)
        if (i.columnsCode.compare(columnsCode, Qt::CaseInsensitive) == 0)
            return false;  // one condition per column: the first one stays
    if (value.isEmpty())
        return false;
    Item item{columnsCode, columnsName, value, Kind::Equals, {}};
    if (inputKind.compare(QStringLiteral("Edit"), Qt::CaseInsensitive) == 0) {
        // An Edit column compares exactly, except Id, which matches any value containing the typed
        // text.
        item.kind = columnsCode.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0
                        ? Kind::Contains
                        : Kind::Equals;
    } else if (inputKind.compare(QStringLiteral("ComboBox"), Qt::CaseInsensitive) == 0) {
        item.kind = Kind::Contains;
    } else if (inputKind.compare(QStringLiteral("SpeedEdit"), Qt::CaseInsensitive) == 0) {
        // A SpeedEdit item filters on the chosen category key; the typed value only names it.
        item.kind = Kind::CategoryPrefix;
        item.columnsOther = categoryKey;
    } else {
        // Any other input kind adds nothing.
        return false;
    }
    m_items << item;
    return true;
}

db::Condition FindCondition::condition() const {
    db::Condition c;
    for (const Item& i : m_items) {
        switch (i.kind) {
            case Kind::Equals:
                c.andWith(db::Condition::equals(i.columnsCode, i.columnsValue));
                break;
            case Kind::Contains:
                c.andWith(db::Condition::contains(i.columnsCode, i.columnsValue));
                break;
            case Kind::CategoryPrefix:
                // The key, not the category's name, must start the column's value, which takes in
                // its sub-keys.
                c.andWith(db::Condition::startsWith(i.columnsCode, i.columnsOther));
                break;
        }
    }
    return c;
}
