#pragma once

#include "platform/db/Connection.h"

namespace db {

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
