/*
 * Takes SQLite's write lock at the start; if COMMIT throws, m_open stays true and the destructor
 * tries ROLLBACK.
 */
#include "db/Transaction.h"

#include "db/Database.h"

Transaction::Transaction(Database& db)
    : m_db(db)
{
    m_db.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.execute("ROLLBACK");
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.execute("COMMIT");
    m_open = false;
}
