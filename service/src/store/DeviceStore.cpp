#include "store/DeviceStore.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace {

std::optional<DeviceRow> findLocked(Database& db, long long orgId, const std::string& deviceId)
{
    Statement query(db,
        "SELECT device_id, device_type, registered_at, last_seen_at FROM devices WHERE org_id = ? AND device_id = ?");
    query.bind(1, orgId).bind(2, deviceId);
    if (!query.step())
        return std::nullopt;
    return DeviceRow { query.text(0), query.text(1), query.text(2), query.text(3) };
}

}

DeviceRow DeviceStore::registerDevice(long long orgId, const std::string& deviceId, const std::string& deviceType,
    long long userId, const std::string& now)
{
    auto guard = m_db.lock();
    Statement upsert(m_db,
        "INSERT INTO devices (org_id, device_id, device_type, registered_by, registered_at, last_seen_at)"
        " VALUES (?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (org_id, device_id) DO UPDATE SET device_type = excluded.device_type,"
        " registered_by = excluded.registered_by, last_seen_at = excluded.last_seen_at");
    upsert.bind(1, orgId).bind(2, deviceId).bind(3, deviceType).bind(4, userId).bind(5, now).bind(6, now).run();
    return *findLocked(m_db, orgId, deviceId);
}

void DeviceStore::noteSeen(long long orgId, const std::string& deviceId, long long userId, const std::string& now)
{
    auto guard = m_db.lock();
    Statement upsert(m_db,
        "INSERT INTO devices (org_id, device_id, device_type, registered_by, registered_at, last_seen_at)"
        " VALUES (?, ?, 'DESKTOP_TERMINAL', ?, ?, ?)"
        " ON CONFLICT (org_id, device_id) DO UPDATE SET last_seen_at = excluded.last_seen_at");
    upsert.bind(1, orgId).bind(2, deviceId).bind(3, userId).bind(4, now).bind(5, now).run();
}

std::optional<DeviceRow> DeviceStore::find(long long orgId, const std::string& deviceId)
{
    auto guard = m_db.lock();
    return findLocked(m_db, orgId, deviceId);
}
