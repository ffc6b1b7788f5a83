#pragma once
// Terminals known to an organisation.
#include <optional>
#include <string>

class Database;

struct DeviceRow {
    std::string deviceId;
    std::string deviceType;
    std::string registeredAt;
    std::string lastSeenAt;
};

class DeviceStore {
public:
    explicit DeviceStore(Database& db) : m_db(db) {}

    // Registering again keeps the first registration time and updates the rest.
    DeviceRow registerDevice(long long orgId, const std::string& deviceId, const std::string& deviceType,
        long long userId, const std::string& now);
    void noteSeen(long long orgId, const std::string& deviceId, long long userId, const std::string& now);
    std::optional<DeviceRow> find(long long orgId, const std::string& deviceId);

private:
    Database& m_db;
};
