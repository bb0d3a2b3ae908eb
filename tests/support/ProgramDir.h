#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A program folder in a temporary directory: the template databases, Ime.DCT and a ConSQL.ini
// whose Path is the folder itself.
class ProgramDir {
public:
    explicit ProgramDir(bool withIni = true);

    QString path() const { return m_dir.path() + u'/'; }
    QString file(const QString& name) const { return path() + name; }
    QString templateDir() const;

    void writeIni(const QString& content) const;
    QString readIni() const;

    // Data/<code> made from the templates and a catalogue row; returns the set's folder.
    QString addAccountSet(const QString& code, const QString& name) const;

    // Opens the catalogue, or a set's system or business database.
    std::unique_ptr<db::Connection> open(const QString& relativePath) const;

    // Points the login context and the data modules at the set (the way start-up leaves them).
    void useAccountSet(const QString& code, const QString& name) const;
    // The set "001" of most tests: made (addAccountSet) and in use (useAccountSet); its folder.
    QString openAccountSet(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

// Overwrites the pages after the schema page of a SQLite file: it still opens, but its integrity
// check fails.
void DamageDatabase(const QString& file);
