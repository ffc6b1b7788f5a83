/*
 * Keeps sign-in state in two tables: a row per session in login_sessions, and that session's
 * access and refresh token hashes in auth_tokens. Opening a session issues the first pair, and
 * each renewal spends the refresh token and adds another pair to the same session. Access is
 * checked through the session, so setting ended_at cuts off all its tokens at once without
 * touching their rows. The caller supplies the current time and the oldest sign-in time still
 * accepted.
 */
#include "store/AccountStore.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <vector>

namespace {

// Reads columns by position, so the order here must match the SELECT in findUserByEmail.
UserRow readUser(Statement& query)
{
    UserRow user;
    user.id = query.integer(0);
    user.orgId = query.integer(1);
    user.email = query.text(2);
    user.passwordHash = query.text(3);
    user.userType = query.text(4);
    user.name = query.text(5);
    user.fullName = query.text(6);
    return user;
}

void insertTokens(Database& db, long long sessionId, const IssuedTokenHashes& tokens)
{
    Statement insert(db, "INSERT INTO auth_tokens (token_hash, session_id, kind, expires_at) VALUES (?, ?, ?, ?)");
    insert.bind(1, tokens.accessHash).bind(2, sessionId).bind(3, "access").bind(4, tokens.accessExpiresAt).run();
    insert.reset();
    insert.bind(1, tokens.refreshHash).bind(2, sessionId).bind(3, "refresh").bind(4, tokens.refreshExpiresAt).run();
}

// Touches only a session that is still open, so the first end time and reason are kept.
void endSession(Database& db, long long sessionId, const std::string& now, const char* reason)
{
    Statement end(db, "UPDATE login_sessions SET ended_at = ?, end_reason = ? WHERE id = ? AND ended_at IS NULL");
    end.bind(1, now).bind(2, reason).bind(3, sessionId).run();
}

}

std::optional<UserRow> AccountStore::findUserByEmail(const std::string& email)
{
    auto guard = m_db.lock();
    Statement query(m_db,
        "SELECT id, org_id, email, password_hash, user_type, name, full_name FROM users WHERE email = ?");
    query.bind(1, email);
    if (!query.step())
        return std::nullopt;
    return readUser(query);
}

AccountStore::OpenResult AccountStore::openSession(const NewSession& session)
{
    return m_db.transaction([&]() -> OpenResult {
        // The user's live sessions are read, then ended or joined.
        m_db.lockUntilCommit("user sessions", session.userId);
        // A desktop sign-in without a device id can't be compared with others, so it skips the
        // one-terminal rule, as do other device types.
        const bool isDesktop = session.deviceType == kDesktopDeviceType && !session.deviceId.empty();
        if (isDesktop) {
            // A session is live while any of its tokens is still usable.
            Statement live(m_db,
                "SELECT s.id, s.device_id FROM login_sessions s"
                " WHERE s.user_id = ? AND s.device_type = ? AND s.ended_at IS NULL AND s.created_at > ?"
                " AND EXISTS (SELECT 1 FROM auth_tokens t WHERE t.session_id = s.id AND t.used_at IS NULL"
                "             AND t.expires_at > ?)");
            live.bind(1, session.userId).bind(2, kDesktopDeviceType).bind(3, session.liveSince).bind(4, session.now);
            // All live sessions are sorted before any is ended. With one on this device and one on
            // another, an unforced sign-in returns the clash and leaves both running.
            std::vector<long long> otherDevices;
            std::vector<long long> sameDevice;
            while (live.step())
                (live.text(1) == session.deviceId ? sameDevice : otherDevices).push_back(live.integer(0));
            if (!otherDevices.empty() && !session.force)
                return OpenResult::ClashWithOtherDevice;
            for (long long id : otherDevices)
                endSession(m_db, id, session.now, "replaced_by_forced_login");
            for (long long id : sameDevice)
                endSession(m_db, id, session.now, "replaced_on_same_device");
        }
        Statement insert(m_db,
            "INSERT INTO login_sessions (user_id, device_id, device_type, created_at) VALUES (?, ?, ?, ?)");
        insert.bind(1, session.userId).bind(2, session.deviceId).bind(3, session.deviceType).bind(4, session.now).run();
        // The new session's id is read as an argument, before the token inserts can change the
        // last id.
        insertTokens(m_db, m_db.lastInsertId(), session.tokens);
        return OpenResult::Opened;
    });
}

bool AccountStore::rotateRefreshToken(
    const std::string& refreshHash, const std::string& now, const std::string& liveSince, const IssuedTokenHashes& next)
{
    return m_db.transaction([&]() -> bool {
        // The columns are the session id, whether the token is spent, and whether both token and
        // session are still in time. An unknown token or an ended session gives no row.
        Statement find(m_db,
            "SELECT t.session_id, t.used_at IS NOT NULL, t.expires_at > ? AND s.created_at > ? FROM auth_tokens t"
            " JOIN login_sessions s ON s.id = t.session_id"
            " WHERE t.token_hash = ? AND t.kind = 'refresh' AND s.ended_at IS NULL");
        find.bind(1, now).bind(2, liveSince).bind(3, refreshHash);
        if (!find.step())
            return false;
        const long long sessionId = find.integer(0);
        // Tested before expiry, so replaying a spent token ends the session even after that token
        // has expired. One that merely expired unspent is refused and the session is left as it
        // is.
        if (find.integer(1) != 0) {
            endSession(m_db, sessionId, now, "refresh_token_reused");
            return false;
        }
        if (find.integer(2) == 0)
            return false;
        // Spent only if still unspent: of two renewals with one token at the same time, the later one
        // (waiting for the first to commit on a database with several writers) finds it spent.
        Statement spend(m_db, "UPDATE auth_tokens SET used_at = ? WHERE token_hash = ? AND used_at IS NULL");
        spend.bind(1, now).bind(2, refreshHash).run();
        // No row changed means another renewal spent the token after it was read above, which
        // counts as reuse.
        if (m_db.changes() == 0) {
            endSession(m_db, sessionId, now, "refresh_token_reused");
            return false;
        }
        // Earlier access tokens aren't withdrawn; they work until their own expiry or the
        // session's end.
        insertTokens(m_db, sessionId, next);
        return true;
    });
}

// One query checks token kind, token expiry, session end and session age, so a refresh token can't
// pass as an access token. Any failed check gives the same empty result.
std::optional<Caller> AccountStore::findCallerByAccessToken(
    const std::string& accessHash, const std::string& now, const std::string& liveSince)
{
    auto guard = m_db.lock();
    Statement query(m_db,
        "SELECT u.id, u.org_id, s.id, u.user_type FROM auth_tokens t"
        " JOIN login_sessions s ON s.id = t.session_id JOIN users u ON u.id = s.user_id"
        " WHERE t.token_hash = ? AND t.kind = 'access' AND t.expires_at > ? AND s.ended_at IS NULL"
        " AND s.created_at > ?");
    query.bind(1, accessHash).bind(2, now).bind(3, liveSince);
    if (!query.step())
        return std::nullopt;
    return Caller { query.integer(0), query.integer(1), query.integer(2), query.text(3) };
}
