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

}  // namespace db
