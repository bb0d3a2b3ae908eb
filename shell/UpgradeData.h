#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

// The data upgrade: the tables of an older business database of this system (a set or backup of
// this program, or a Jet database file) copied into the current business database, replacing
// the rows of every table both have. The source is only read; names are matched against the
// current schema without regard to case and every value is bound.
namespace upgrade {

// An older business database opened for reading.
class Source {
public:
    virtual ~Source() = default;
    // Its tables, in its own order.
    virtual QStringList tables() const = 0;
    // Calls row(columns, values) for every row of the table; false with *error when it cannot.
    virtual bool forEachRow(const QString& table,
                            const std::function<void(const QStringList&, const QVariantList&)>& row,
                            QString* error) const = 0;
};

// Opens the file read-only as SQLite or Jet and checks that it is a business database of this
// system (it has the goods, partner and storage tables) and not the current database itself
// (currentFile, the set's business database, beside which a SQLite source's copy is read).
// Null with *error naming the file otherwise.
std::unique_ptr<Source> OpenSource(const QString& file, const QString& currentFile, QString* error);

// Copies every table that both databases have (not the saved queries, not what triggers keep)
// in one transaction; progress(index, count) per source table. Returns the tables copied.
// Throws db::DbError after rolling back.
QStringList Upgrade(const Source& source, const db::Connection& current,
                    const std::function<void(int, int)>& progress = {});

}  // namespace upgrade
