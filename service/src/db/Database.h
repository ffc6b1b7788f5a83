#pragma once
// One SQLite connection shared by every request. SQLite serialises writers
// anyway; holding one lock per storage operation keeps read-then-write steps
// (number ranges, stock) atomic without retry loops on SQLITE_BUSY.
#include <mutex>
#include <string>

struct sqlite3;

class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::unique_lock<std::mutex> lock();
    void execute(const std::string& sql);
    long long lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
    std::mutex m_mutex;
};
