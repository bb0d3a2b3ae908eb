#pragma once

#include <QString>
#include <functional>

namespace db {
class Connection;
}
namespace data {
class DataSet;
}

// The pinyin and wubi look-up of the look-up window: up to 20 names of one kind of master data
// (clients, suppliers, goods of the business database) whose search code (or, in standard mode,
// the name or code itself) begins with the typed text.

// Where the look-up finds the system and the business database; start-up registers them.
struct ImeLookupSources {
    std::function<db::Connection*()> system;
    std::function<db::Connection*()> business;
};
void SetImeLookupSources(ImeLookupSources sources);
// The same two databases serve the pick lists of the component library.
const ImeLookupSources& CurrentImeLookupSources();

class ImeLookup {
public:
    // One of "IItemName,ICName,ICCode,ISName,ISCode,ICJName,ISJName,ISItemName,ISItemCode",
    // ignoring case.
    static bool IsLookupKey(const QString& key);
    // "Py", "WB", "WBH" for the modes 0..2; in standard mode the kind's own column (the name,
    // or the code for the code kinds).
    static QString SearchColumn(int inputMode, const QString& key);
    // Replaces the rows of out; a kind whose table or search column is missing gives none.
    static void Find(data::DataSet& out, const QString& key, int inputMode, const QString& typed);
    static void Find(data::DataSet& out, const QString& key, int inputMode, const QString& typed,
                     db::Connection* system, db::Connection* business);
};
