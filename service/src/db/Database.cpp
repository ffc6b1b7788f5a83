/*
 * Shares out a pool of connections among threads and runs transactions on them. A lease ties a
 * connection to the calling thread's id, and statements find it through that id, so nested leases
 * reuse it and only the last release gives it back. m_mutex guards the pool's lists and m_open,
 * which counts idle, leased and still connecting ones. A transaction keeps one lease across its
 * attempts.
 */
#include "db/Database.h"

#include "db/DatabaseError.h"
#include "db/PostgresConnection.h"
#include "db/SqliteConnection.h"
#include "db/Transaction.h"

#include <algorithm>

bool Database::isPostgresAddress(const std::string& location)
{
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

// m_dialect has to be set before m_poolSize, whose value asks engine(); the order of declaration
// in the class sees to that.
Database::Database(const std::string& location, int poolSize)
    : m_location(location)
    , m_dialect(Dialect::of(isPostgresAddress(location) ? Engine::Postgres : Engine::Sqlite))
    // SQLite takes one writer at a time: one connection, leased in turn.
    , m_poolSize(engine() == Engine::Sqlite ? 1 : std::max(1, poolSize))
{
    // The first connection is opened now, so that a wrong path or an unreachable server stops the start.
    m_idle.push_back(connect());
    m_open = 1;
}

Database::~Database() = default;

std::unique_ptr<Connection> Database::connect()
{
    if (engine() == Engine::Sqlite)
        return std::make_unique<SqliteConnection>(m_location);
    return std::make_unique<PostgresConnection>(m_location);
}

Database::Held* Database::heldByThisThread()
{
    const auto found = m_held.find(std::this_thread::get_id());
    return found == m_held.end() ? nullptr : &found->second;
}

Database::Lease Database::lock()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    if (Held* held = heldByThisThread()) {
        ++held->depth;
        return Lease(*this);
    }
    m_returned.wait(guard, [this] { return !m_idle.empty() || m_open < m_poolSize; });
    std::unique_ptr<Connection> connection;
    if (!m_idle.empty()) {
        connection = std::move(m_idle.back());
        m_idle.pop_back();
    } else {
        // The place is counted before the mutex is let go, so threads connecting at the same time
        // cannot together open more than m_poolSize.
        ++m_open;
    }
    guard.unlock();
    // A connection the server dropped is replaced; connecting happens outside the pool's lock.
    try {
        if (!connection || !connection->usable())
            connection = connect();
    } catch (...) {
        // Gives the place back, or each failed connect would shrink the pool for good.
        guard.lock();
        --m_open;
        guard.unlock();
        m_returned.notify_one();
        throw;
    }
    guard.lock();
    m_held[std::this_thread::get_id()] = Held { std::move(connection), 1, false };
    return Lease(*this);
}

void Database::release()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_held.find(std::this_thread::get_id());
        // Two nested leases bring depth to 2: the inner release leaves 1 and stops here, the outer
        // one hands the connection back.
        if (found == m_held.end() || --found->second.depth > 0)
            return;
        std::unique_ptr<Connection> connection = std::move(found->second.connection);
        m_held.erase(found);
        if (connection->usable()) {
            m_idle.push_back(std::move(connection));
        } else {
            // The server went away: the idle connections went with it, so they are
            // dropped too, and the next leases connect afresh once it is back.
            m_open -= 1 + static_cast<int>(m_idle.size());
            // Has to follow the subtraction, which needs the list's size: with 3 idle connections
            // m_open falls by 4.
            m_idle.clear();
        }
    }
    m_returned.notify_one();
}

Connection& Database::connection()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    Held* held = heldByThisThread();
    if (!held)
        throw std::logic_error("database used without a lease");
    return *held->connection;
}

bool Database::holdsConnection()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return heldByThisThread() != nullptr;
}

// The work may run up to kTransactionAttempts times, so whatever it changes outside the database
// must bear repeating.
void Database::runOnce(const std::function<void()>& work)
{
    Lease lease = lock();
    bool* inTransaction = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The pointer outlives the guard: other threads' inserts and erases do not move a std::map
        // entry, and the lease keeps this one in place.
        inTransaction = &heldByThisThread()->inTransaction;
    }
    // Inside another transaction's work this is part of that transaction, which runs again as a whole.
    if (*inTransaction) {
        work();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            *inTransaction = true;
            Transaction tx(*this);
            work();
            tx.commit();
            *inTransaction = false;
            return;
        } catch (const TransactionConflict&) {
            *inTransaction = false;
            // With 5 attempts, clashes 1 to 4 each add to m_retries and loop, and the fifth is
            // thrown on. tx is already destroyed when a handler runs, so each attempt begins a new
            // one.
            if (attempt >= kTransactionAttempts)
                throw;
            ++m_retries;
        } catch (...) {
            *inTransaction = false;
            throw;
        }
    }
}

void Database::lockUntilCommit(const std::string& name, long long id)
{
    connection().lockUntilCommit(name, id, false);
}

void Database::shareUntilCommit(const std::string& name, long long id)
{
    connection().lockUntilCommit(name, id, true);
}

void Database::refreshPlannerStatistics()
{
    Lease lease = lock();
    connection().refreshPlannerStatistics();
}

void Database::execute(const std::string& sql)
{
    Lease lease = lock();
    connection().execute(sql);
}

long long Database::lastInsertId()
{
    // Takes no lease of its own: the caller must still hold the one its insert ran under, or
    // connection() throws.
    return connection().lastInsertId();
}

int Database::changes()
{
    return connection().changes();
}
