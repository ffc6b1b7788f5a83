#pragma once
// Terminals known to an organisation.
#include "app/Clock.h"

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

    // The server time every page of a device's bootstrap run answers: the
    // time the run began. The terminal keeps the last page's server time as
    // the start of its next delta, so a change to a page it fetched early in
    // the run is found by that delta. A run begins with the first page of
    // both lists, unless the device fetched a page within the last
    // `runGapSeconds` (then it is the customers' half of the same run).
    std::string bootstrapServerTime(long long orgId, const std::string& deviceId, long long userId, bool firstPage,
        TimePoint now, int runGapSeconds);

private:
    Database& m_db;
};
