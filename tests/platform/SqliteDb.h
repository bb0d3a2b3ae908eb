#pragma once
// A database file opened straight through SQLite, by a named file system: what is on disk, without
// the program's connection.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QString>
#include <string>

struct SqliteDb {
    SqliteDb(const QString& path, const char* vfs,
             int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, vfs), SQLITE_OK);
    }
    ~SqliteDb() { sqlite3_close(handle); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    // SQLite's result of the statements.
    int run(const std::string& sql) const {
        return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    }
    void exec(const std::string& sql) const {
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
            << sql << ": " << (err ? err : "");
        sqlite3_free(err);
    }
    // The first column of the first row, empty when there is none.
    std::string text(const std::string& sql) const {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    }
    sqlite3* handle = nullptr;
};
