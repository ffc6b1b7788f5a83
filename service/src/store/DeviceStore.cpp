/*
 * Keeps one row per organisation and device id, made or refreshed by upserts, so a device can
 * first become known by registering, by being seen or by fetching a bootstrap page. Plain calls
 * hold the database lock for their whole body, while the bootstrap time is worked out in a
 * transaction that also takes the catalogue changes lock. The bootstrap columns of the row carry a
 * run's start from one page request to the next.
 */
#include "store/DeviceStore.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace {

// The caller holds the database lock; registerDevice and find share this read.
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
    // The dereference relies on the upsert above having left a row for this key, with the lock
    // still held.
    return *findLocked(m_db, orgId, deviceId);
}

// A known device keeps its type and who registered it; an unknown one is added as a desktop
// terminal.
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

std::string DeviceStore::bootstrapServerTime(long long orgId, const std::string& deviceId, long long userId,
    bool firstPage, TimePoint now, int runGapSeconds)
{
    const std::string nowText = isoTime(now);
    // One millisecond early: a change stamped in the same millisecond as the
    // run's first read is then still later than the answered time.
    const std::string runStart = isoTime(now - std::chrono::milliseconds(1));
    const std::string sameRunAfter = isoTime(now - std::chrono::seconds(runGapSeconds));
    return m_db.transaction([&] {
        // A run's time is taken when no change stamped before it is still uncommitted.
        m_db.lockUntilCommit(Database::kCatalogueChanges, orgId);
        // The CASE reads the row as it was before this statement. With a gap of 60 seconds and a
        // first page at 10:00:00, a last page at 09:58:00 starts a new run, while one at 09:59:30
        // keeps the stored start. A later page never restarts a run that has both times stored.
        Statement upsert(m_db,
            "INSERT INTO devices (org_id, device_id, device_type, registered_by, registered_at, last_seen_at,"
            " bootstrap_started_at, last_bootstrap_at) VALUES (?, ?, 'DESKTOP_TERMINAL', ?, ?, ?, ?, ?)"
            " ON CONFLICT (org_id, device_id) DO UPDATE SET last_seen_at = excluded.last_seen_at,"
            " bootstrap_started_at = CASE"
            "   WHEN devices.bootstrap_started_at IS NULL OR devices.last_bootstrap_at IS NULL THEN excluded.bootstrap_started_at"
            "   WHEN ? AND devices.last_bootstrap_at < ? THEN excluded.bootstrap_started_at"
            "   ELSE devices.bootstrap_started_at END,"
            " last_bootstrap_at = excluded.last_bootstrap_at");
        upsert.bind(1, orgId).bind(2, deviceId).bind(3, userId).bind(4, nowText).bind(5, nowText).bind(6, runStart)
            .bind(7, nowText).bind(8, firstPage ? 1 : 0).bind(9, sameRunAfter).run();
        // Read back because the upsert may have kept an earlier start than runStart.
        Statement read(m_db, "SELECT bootstrap_started_at FROM devices WHERE org_id = ? AND device_id = ?");
        read.bind(1, orgId).bind(2, deviceId).step();
        return read.text(0);
    });
}
