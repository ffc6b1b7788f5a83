/*
 * Records shift openings, cash movements and Z reports once per store, device, kind and key, and
 * reads a day's Z reports back. Recording runs in one transaction under a per-store lock: it looks
 * for the same record, then for a Z report that already closed the shift, and inserts only when
 * neither is there. A digest of the payload tells a repeat from other content under the same key.
 */
#include "store/ShiftStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "store/SaleDigest.h"

namespace {

// These names are stored in the rows, and the queries below spell out 'z_report' themselves, so
// changing one here would hide the records already kept.
const char* kindName(ShiftRecordKind kind)
{
    switch (kind) {
    case ShiftRecordKind::Opening:
        return "opening";
    case ShiftRecordKind::CashMovement:
        return "cash_movement";
    case ShiftRecordKind::ZReport:
        return "z_report";
    }
    return "";
}

}

RecordedShiftRecord ShiftStore::record(const ShiftRecord& record, const std::string& now)
{
    using Outcome = RecordedShiftRecord::Outcome;
    // Computed before the transaction, so hashing does not lengthen the time the lock is held.
    const std::string digest = SaleDigest::ofWhole(record.payload);
    return m_db.transaction([&]() -> RecordedShiftRecord {
        // Whether the record or the shift's closing is there already is read before writing.
        m_db.lockUntilCommit("store shifts", record.storeId);
        // Must come before the closing check: a Z report sent again would otherwise find itself as
        // the shift's closing and be answered ShiftClosed instead of Duplicate.
        Statement same(m_db,
            "SELECT id, content_digest FROM shift_records WHERE store_id = ? AND device_id = ? AND kind = ?"
            " AND record_key = ?");
        same.bind(1, record.storeId).bind(2, record.deviceId).bind(3, kindName(record.kind)).bind(4, record.key);
        if (same.step())
            return { same.integer(0), same.text(1) == digest ? Outcome::Duplicate : Outcome::OtherContent };
        if (record.kind == ShiftRecordKind::ZReport) {
            // Reached only by a Z report under a new key; the id returned is that of the report
            // which closed the shift.
            Statement closing(m_db,
                "SELECT id FROM shift_records WHERE store_id = ? AND device_id = ? AND shift_id = ?"
                " AND kind = 'z_report'");
            closing.bind(1, record.storeId).bind(2, record.deviceId).bind(3, record.shiftId);
            if (closing.step())
                return { closing.integer(0), Outcome::ShiftClosed };
        }
        Statement insert(m_db,
            "INSERT INTO shift_records (store_id, device_id, kind, record_key, shift_id, business_day, payload,"
            " content_digest, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, record.storeId).bind(2, record.deviceId).bind(3, kindName(record.kind)).bind(4, record.key)
            .bind(5, record.shiftId).bind(6, record.businessDay).bind(7, record.payload.dump()).bind(8, digest)
            .bind(9, record.userId).bind(10, now).run();
        return RecordedShiftRecord { m_db.lastInsertId(), Outcome::Recorded };
    });
}

nlohmann::json ShiftStore::zReportsOfDay(long long storeId, const std::string& businessDay)
{
    auto guard = m_db.lock();
    // The key is compared as a number, so within a device report 10 follows 9 rather than 1.
    Statement query(m_db,
        "SELECT id, device_id, payload, created_at FROM shift_records WHERE store_id = ? AND kind = 'z_report'"
        " AND business_day = ? ORDER BY device_id, CAST(record_key AS BIGINT)");
    query.bind(1, storeId).bind(2, businessDay);
    nlohmann::json reports = nlohmann::json::array();
    while (query.step()) {
        nlohmann::json report = nlohmann::json::parse(query.textView(2));
        // Set after parsing, so the row's values replace any the payload held under these three
        // keys.
        report["id"] = std::to_string(query.integer(0));
        report["deviceId"] = query.text(1);
        report["recordedAt"] = query.text(3);
        reports.push_back(std::move(report));
    }
    return reports;
}
