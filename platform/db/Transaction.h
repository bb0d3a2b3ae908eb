#pragma once

#include "platform/db/Connection.h"

namespace db {

// RAII guard: rolls back unless commit() was called. Nested guards use savepoints, so a routine
// that needs a transaction may be called inside its caller's.
class Transaction {
public:
    explicit Transaction(const Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool active() const { return m_active; }

private:
    const Connection& m_conn;
    QString m_savepoint;  // empty for the outermost transaction
    bool m_active = true;
};

// Several reads of a connection as one read transaction: one shared lock of the file and one look
// at its change counter instead of one each (through a network folder each is a few round trips),
// and every read sees the same state of the file. Nothing where a transaction is already open.
class ReadTransaction {
public:
    explicit ReadTransaction(const Connection& conn);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    const Connection& m_conn;
    bool m_began = false;
};

}  // namespace db
