/*
 * Limits sign-in attempts by counting rows of login_attempts inside a sliding window, per account
 * and per address. An attempt is charged to the account when it begins, to the address only when
 * it fails, and success clears the account's rows. Because the rows live in the database,
 * processes sharing it share the counts.
 */
#include "auth/LoginRateLimiter.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace {

constexpr const char* kAccount = "account";
constexpr const char* kAddress = "address";

long long attemptsSince(Database& db, const char* kind, const std::string& subject, long long since)
{
    Statement count(db, "SELECT COUNT(*) FROM login_attempts WHERE kind = ? AND subject = ? AND at_ms > ?");
    count.bind(1, kind).bind(2, subject).bind(3, since);
    count.step();
    return count.integer(0);
}

void record(Database& db, const char* kind, const std::string& subject, long long at)
{
    Statement insert(db, "INSERT INTO login_attempts (kind, subject, at_ms) VALUES (?, ?, ?)");
    insert.bind(1, kind).bind(2, subject).bind(3, at).run();
}

}

LoginRateLimiter::LoginRateLimiter(
    Database& db, const Clock& clock, int windowSeconds, int maxPerAccount, int maxPerAddress)
    : m_db(db)
    , m_clock(clock)
    , m_windowMs(1000LL * windowSeconds)
    , m_maxPerAccount(maxPerAccount)
    , m_maxPerAddress(maxPerAddress)
{
}

long long LoginRateLimiter::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now().time_since_epoch()).count();
}

// At most once a tenth of the window per process: the counts look only at the
// window, so older rows are only kept from piling up.
void LoginRateLimiter::pruneNowAndThen(long long now)
{
    // With a 900-second window this prunes every 90 seconds at most. A clock that has gone
    // backwards prunes at once instead of waiting to catch up.
    long long last = m_prunedAt.load();
    if (now - last < m_windowMs / 10 && now >= last)
        return;
    // Of several threads that read the same last time, only the one that swaps it goes on to
    // delete.
    if (!m_prunedAt.compare_exchange_strong(last, now))
        return;
    m_db.transaction([&] {
        Statement prune(m_db, "DELETE FROM login_attempts WHERE at_ms <= ?");
        prune.bind(1, now - m_windowMs).run();
    });
}

std::optional<LoginRateLimiter::Attempt> LoginRateLimiter::begin(const std::string& account, const std::string& address)
{
    const long long now = nowMs();
    pruneNowAndThen(now);
    const long long since = now - m_windowMs;
    const bool allowed = m_db.transaction([&] {
        // Parallel attempts at one account, in any process, are counted one after another.
        m_db.lockUntilCommit("sign-in attempts of " + account, 0);
        // With a limit of 5, the fifth attempt finds four rows and passes, the sixth finds five
        // and is refused. A refused attempt adds no row, so it does not lengthen the wait.
        if (attemptsSince(m_db, kAccount, account, since) >= m_maxPerAccount
            || attemptsSince(m_db, kAddress, address, since) >= m_maxPerAddress)
            return false;
        // Written before the password is checked, so attempts still in progress already count.
        record(m_db, kAccount, account, now);
        return true;
    });
    if (!allowed)
        return std::nullopt;
    return Attempt { account, address };
}

void LoginRateLimiter::failed(const Attempt& attempt)
{
    // The account's row from begin() stays and serves as its failure.
    m_db.transaction([&] { record(m_db, kAddress, attempt.address, nowMs()); });
}

void LoginRateLimiter::succeeded(const Attempt& attempt)
{
    // Takes the same lock as begin(), so forgiving cannot interleave with a count for this
    // account. Rows against the address remain.
    m_db.transaction([&] {
        m_db.lockUntilCommit("sign-in attempts of " + attempt.account, 0);
        Statement forgive(m_db, "DELETE FROM login_attempts WHERE kind = ? AND subject = ?");
        forgive.bind(1, kAccount).bind(2, attempt.account).run();
    });
}
