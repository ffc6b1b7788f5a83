#pragma once
// Users, their sign-in sessions and the hashes of their tokens.
#include <optional>
#include <string>

class Database;

struct UserRow {
    long long id = 0;
    long long orgId = 0;
    std::string email;
    std::string passwordHash;
    std::string userType;
    std::string name;
    std::string fullName;
};

// The account behind a valid access token.
struct Caller {
    long long userId = 0;
    long long orgId = 0;
    long long sessionId = 0;
    std::string userType;
};

struct IssuedTokenHashes {
    std::string accessHash;
    std::string accessExpiresAt;
    std::string refreshHash;
    std::string refreshExpiresAt;
};

struct NewSession {
    long long userId = 0;
    std::string deviceId;
    std::string deviceType;
    bool force = false;
    std::string now;
    // Sessions signed in at or before this time have run their course.
    std::string liveSince;
    IssuedTokenHashes tokens;
};

class AccountStore {
public:
    static constexpr const char* kDesktopDeviceType = "DESKTOP_TERMINAL";

    explicit AccountStore(Database& db) : m_db(db) {}

    std::optional<UserRow> findUserByEmail(const std::string& email);

    enum class OpenResult { Opened, ClashWithOtherDevice };
    // One desktop terminal per account: a live desktop session on another
    // device blocks the sign-in unless forced, and a forced sign-in ends it.
    // An earlier session of the same device is replaced.
    OpenResult openSession(const NewSession& session);

    // Spends a refresh token once. False when the token is unknown, spent,
    // expired or its session has ended or began at or before `liveSince`. A
    // token spent before is a copy in other hands, or the rightful one
    // replayed: either way its session ends, and every token issued in it.
    bool rotateRefreshToken(const std::string& refreshHash, const std::string& now, const std::string& liveSince,
        const IssuedTokenHashes& next);

    std::optional<Caller> findCallerByAccessToken(
        const std::string& accessHash, const std::string& now, const std::string& liveSince);

private:
    Database& m_db;
};
