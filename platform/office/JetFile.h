#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace office {

// A Jet (.mdb) database read through libmdb, read-only. Text comes as Unicode (Jet 4) or GBK
// (Jet 3); dates as "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"; numbers as double; booleans as
// 0/1; binary columns as null. A file that is not a Jet database is refused when opened.
class JetFile {
public:
    struct Table {
        QStringList columns;
        QList<QVariantList> rows;
    };

    struct NamedTable {
        QString name;
        Table table;
    };

    // Every user table of the file, read in a child process: libmdb can fault or loop on a damaged
    // file, which then ends only the child and the file is refused. False with *error otherwise.
    static bool readAll(const QString& path, QList<NamedTable>* out, QString* error = nullptr,
                        int maxMillis = 120'000);

    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    // Null with *error naming the file when it cannot be read as a Jet database.
    static std::unique_ptr<JetFile> open(const QString& path, QString* error = nullptr);
    // The same on bytes in memory (the fuzz target's way in).
    static std::unique_ptr<JetFile> fromBytes(const QByteArray& bytes, QString* error = nullptr);

    // The user tables, in the file's order.
    QStringList tables() const;
    // Every row of the table; false with *error when the table is missing or unreadable, or
    // holds more than maxRows rows.
    bool read(const QString& table, Table* out, QString* error = nullptr,
              int maxRows = 5'000'000) const;

    // Days since 1899-12-30 with the time as the fraction's magnitude, as Jet stores a date.
    static QVariant dateValue(double stored);

private:
    struct Handle;
    explicit JetFile(std::unique_ptr<Handle> handle);
    std::unique_ptr<Handle> m_handle;
};

}  // namespace office
