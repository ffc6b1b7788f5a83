#pragma once
// The service's database: an SQLite file (a path) or a PostgreSQL database
// (a postgresql:// address), behind one interface. Work holds a connection
// of the pool for as long as its lease lives; statements made on this thread
// meanwhile run on it. SQLite has one connection, so its lease also makes
// each storage operation's read-then-write steps atomic, as one writer at a
// time needs; PostgreSQL leases one of several and relies on transactions.
#include "db/Connection.h"
#include "db/Dialect.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

class Database {
public:
    static constexpr int kDefaultPoolSize = 8;
    // Attempts at a transaction that keeps clashing with concurrent ones.
    static constexpr int kTransactionAttempts = 5;

    // A file path opens SQLite; "postgresql://…" or "postgres://…" connects
    // to PostgreSQL (the password from PGPASSWORD or ~/.pgpass, never the address).
    explicit Database(const std::string& location, int poolSize = kDefaultPoolSize);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    static bool isPostgresAddress(const std::string& location);

    class Lease {
    public:
        explicit Lease(Database& db) : m_db(&db) { }
        Lease(Lease&& other) noexcept : m_db(other.m_db) { other.m_db = nullptr; }
        Lease& operator=(Lease&&) = delete;
        ~Lease()
        {
            if (m_db)
                m_db->release();
        }

    private:
        Database* m_db;
    };

    // Holds this thread's connection (one already held is held once more).
    Lease lock();

    // Runs the work in one transaction on this thread's connection and commits
    // when it returns; when the engine reports a clash with a concurrent
    // transaction, the whole work runs again, up to kTransactionAttempts times.
    template <typename Work>
    auto transaction(Work work) -> decltype(work());

    // Within a transaction: operations that read records and write on what
    // they read take the lock named for those records first (e.g. "store
    // numbers" and the store's id), and hold it until the transaction ends.
    void lockUntilCommit(const std::string& name, long long id);
    // The same lock shared with other transactions that share it: they wait
    // only for one that holds it alone.
    void shareUntilCommit(const std::string& name, long long id);

    // Catalogue changes of an organisation: a writer that stamps products or
    // customers shares this lock from before its stamp until it commits; a
    // sync answer that names a server time holds it alone while it takes that
    // time, so every change stamped before the time is committed, and every
    // one committed after is stamped later.
    static constexpr const char* kCatalogueChanges = "catalogue changes";

    // After a seed: the planner's view of the tables (PostgreSQL's statistics).
    void refreshPlannerStatistics();

    void execute(const std::string& sql);
    long long lastInsertId();
    int changes();

    Engine engine() const { return m_dialect.engine; }
    const Dialect& dialect() const { return m_dialect; }
    // Transactions run again after a clash, since the start.
    long long retriedTransactions() const { return m_retries.load(); }

    // This thread's leased connection; for Statement and Transaction.
    Connection& connection();
    bool holdsConnection();

private:
    struct Held {
        std::unique_ptr<Connection> connection;
        int depth = 0;
        bool inTransaction = false;
    };

    void release();
    std::unique_ptr<Connection> connect();
    void runOnce(const std::function<void()>& work);
    Held* heldByThisThread();

    std::string m_location;
    const Dialect& m_dialect;
    int m_poolSize;

    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::map<std::thread::id, Held> m_held;
    int m_open = 0;
    std::atomic<long long> m_retries { 0 };
};

template <typename Work>
auto Database::transaction(Work work) -> decltype(work())
{
    using Result = decltype(work());
    if constexpr (std::is_void_v<Result>) {
        transaction([&] {
            work();
            return 0;
        });
    } else {
        std::optional<Result> result;
        runOnce([&] { result.emplace(work()); });
        return std::move(*result);
    }
}
