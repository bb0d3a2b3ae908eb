#include "platform/db/Transaction.h"

#include <QAtomicInt>

namespace db {

Transaction::Transaction(const Connection& conn) : m_conn(conn) {
    if (m_conn.inTransaction()) {
        static QAtomicInt counter;
        m_savepoint = QStringLiteral("sp%1").arg(counter.fetchAndAddRelaxed(1));
        m_conn.exec(QStringLiteral("savepoint ") + m_savepoint);
    } else {
        m_conn.exec(QStringLiteral("begin immediate"));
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
    m_active = false;
    if (m_savepoint.isEmpty())
        m_conn.exec(QStringLiteral("commit"));
    else
        m_conn.exec(QStringLiteral("release ") + m_savepoint);
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (m_savepoint.isEmpty()) {
        if (m_conn.inTransaction())
            m_conn.exec(QStringLiteral("rollback"));
    } else {
        m_conn.exec(QStringLiteral("rollback to ") + m_savepoint);
        m_conn.exec(QStringLiteral("release ") + m_savepoint);
    }
}

}  // namespace db
