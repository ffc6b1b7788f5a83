/*
 * Borrows the thread's held connection or leases one until destruction.
 */
#include "db/Transaction.h"

namespace {

Connection& heldConnection(Database& db, std::optional<Database::Lease>& lease)
{
    if (!db.holdsConnection())
        lease.emplace(db.lock());
    return db.connection();
}

}

// m_lease is declared before m_connection, so heldConnection can fill it here.
Transaction::Transaction(Database& db)
    : m_connection(heldConnection(db, m_lease))
{
    m_connection.begin();
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_connection.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_connection.commit();
    // If the commit throws, m_open stays true and the destructor rolls back.
    m_open = false;
}
