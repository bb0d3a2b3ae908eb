#include "platform/db/Transaction.h"

namespace db {

Transaction::Transaction(const Connection& conn) : m_conn(conn) {
    if (m_conn.inTransaction()) {
        // Guards nest strictly, and SQLite takes the latest savepoint of a name: one name serves
        // every level, and its statements are prepared once.
        m_savepoint = QStringLiteral("jxc_sp");
        m_conn.execute(QStringLiteral("savepoint ") + m_savepoint);
    } else {
        m_conn.beginWrite();
    }
}

Transaction::~Transaction() {
    if (m_active) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the connection reports the state on its next use.
        }
    }
}

void Transaction::commit() {
    if (!m_active)
        return;
    try {
        static thread_local const Statement commit(QStringLiteral("commit"));
        if (m_savepoint.isEmpty()) {
            m_conn.execute(commit);
            m_conn.endWrite();
        } else
            m_conn.execute(QStringLiteral("release ") + m_savepoint);
    } catch (const DbError& e) {
        // A COMMIT that fails (another connection still reading) leaves SQLite's transaction
        // open; every later save would only nest a savepoint in it and be lost. Undo it here
        // so the connection is clean; the cause comes first, for it says what to do.
        try {
            rollback();
        } catch (const DbError&) {
        }
        m_active = false;
        throw DbError(e.message() + QStringLiteral("\n数据未能保存。"));
    }
    m_active = false;
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (m_savepoint.isEmpty()) {
        m_conn.endWrite();
        if (m_conn.inTransaction())
            m_conn.execute(QStringLiteral("rollback"));
    } else if (m_conn.inTransaction()) {
        m_conn.execute(QStringLiteral("rollback to ") + m_savepoint);
        m_conn.execute(QStringLiteral("release ") + m_savepoint);
    }
}

ReadTransaction::ReadTransaction(const Connection& conn) : m_conn(conn) {
    if (m_conn.inTransaction())
        return;
    static thread_local const Statement begin(QStringLiteral("begin"));
    m_conn.execute(begin);
    m_began = true;
}

ReadTransaction::~ReadTransaction() {
    if (!m_began || !m_conn.inTransaction())
        return;
    try {
        // Nothing was written: the end lets the shared lock go, and a caller's statement still
        // reading goes on (a rollback would stop it).
        static thread_local const Statement commit(QStringLiteral("commit"));
        m_conn.execute(commit);
    } catch (...) {
        try {
            if (m_conn.inTransaction())
                m_conn.execute(QStringLiteral("rollback"));
        } catch (...) {
            // A destructor must not throw; the connection reports the state on its next use.
        }
    }
}

}  // namespace db
