#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

// A table kept by triggers from other tables. When an upgrade creates it or one of its triggers,
// its statements rebuild it from its sources.
struct DerivedTable {
    QString table;
    QStringList fill;
};

class Connection;

// A column an upgrade adds whose value in the rows already there is not its default: the
// statement that sets it, run when the upgrade adds the column; or, where one statement cannot
// say it, the code that does (run after every statement of the list).
struct FilledColumn {
    QString table;
    QString column;
    QString fill;
    std::function<void(const Connection&)> by = {};
};

// How far an upgrade has come: done of total, total 0 when not known. Called from the start of
// an upgrade that changes the file and often while it runs; never for a file already up to date.
using UpgradeProgress = std::function<void(qint64 done, qint64 total)>;

// Brings a database made from an older template up to the template's schema: the tables, views,
// indexes and triggers it lacks are created from the template's own SQL (a new table gets the
// template's rows), a missing column of an existing table is added with the template's definition,
// and the derived tables named are rebuilt where needed; a derived table defined otherwise than in
// the template (its key) is made again from the template first. Nothing else the file has is
// dropped or changed. Before any change the file is copied beside itself (*backup names the copy);
// all changes are made in one transaction. A file that lacks one of coreTables is not ours and is
// left alone. False with *error when the file cannot be brought up (a column SQLite cannot add, an
// unreadable file); nothing is changed then.
bool upgradeSchema(const QString& file, const QString& templateFile, const QStringList& coreTables,
                   const QList<DerivedTable>& derived, QString* backup = nullptr,
                   QString* error = nullptr, const QList<FilledColumn>& filled = {},
                   const UpgradeProgress& progress = {});

// The column definitions of a create table statement, in order, each as written there.
QStringList columnDefinitions(const QString& createTable);

}  // namespace db
