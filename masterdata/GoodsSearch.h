#pragma once

#include "platform/db/Condition.h"

#include <QList>
#include <QString>

namespace db {
class Connection;
}

// The searches over the goods table: the goods list's search bar, the goods picker's candidates
// by search mode and category, the picker's remembered mode and the stock of one item.
namespace GoodsSearch {

// The list's search: code, short code, name, its search codes (pinyin, wubi), category name or
// barcode containing the text (an empty text: every row); with a category key, also the goods
// of that category and its sub-categories.
db::Condition listCondition(const QString& text, const QString& categoryKey);

// A search mode of the picker: the caption of the mode button, the menu item (empty: no item)
// and the column that orders the candidates.
struct Mode {
    QString caption;
    QString menuItem;
    QString column;
};
const QList<Mode>& modes();
// The mode of a number; an unknown number is mode 0.
const Mode& mode(int number);

// The mode's condition for a search text.
db::Condition modeCondition(int number, const QString& text);

// At most this many candidates are read per search.
inline constexpr int kMaxCandidates = 300;

// The picker's candidates: active goods matching the mode's condition for the text (none when
// the text is empty) and the category key (none when empty), one row per item, ordered by the
// mode's column. The SQL and its values.
struct Query {
    QString sql;
    QVariantList values;
};
Query candidates(int mode, const QString& text, const QString& categoryKey);
// The same candidates with each item's stock (Quantity, 0 without a stock row) in one storage,
// or in all storages when storageNo is empty, and an unticked Tick column.
Query candidatesWithStock(int mode, const QString& text, const QString& categoryKey,
                          const QString& storageNo);

// The mode the goods pickers start in, kept in the system database; 0 when none is kept.
int storedMode(const db::Connection& sys);
void storeMode(const db::Connection& sys, int mode);

// A goods item's quantity per storage: GoodsId, StorageName, Quantity; the code bound once.
QString stockSql();

}  // namespace GoodsSearch
