#pragma once
// The shifts of a store's terminals: openings, cash movements and Z reports,
// each recorded once. The same record sent again (an upload whose answer was
// lost) is a duplicate; other content under a key already used is refused,
// never written over: a Z report, once made, is the shift's for good.
#include <nlohmann/json.hpp>

#include <string>

class Database;

enum class ShiftRecordKind { Opening, CashMovement, ZReport };

struct ShiftRecord {
    long long storeId = 0;
    std::string deviceId;
    ShiftRecordKind kind = ShiftRecordKind::Opening;
    // The terminal's key: the shift's id, the movement's id or the Z number.
    std::string key;
    std::string shiftId;
    // YYYY-MM-DD: the day the shift opened in India Standard Time.
    std::string businessDay;
    nlohmann::json payload;
    long long userId = 0;
};

struct RecordedShiftRecord {
    enum class Outcome {
        Recorded,
        Duplicate,
        // Another record under the same key.
        OtherContent,
        // A Z report for a shift that another Z report closed already.
        ShiftClosed,
    };
    long long id = 0;
    Outcome outcome = Outcome::Recorded;
};

class ShiftStore {
public:
    explicit ShiftStore(Database& db) : m_db(db) {}

    RecordedShiftRecord record(const ShiftRecord& record, const std::string& now);
    // The store's Z reports of one business day, by terminal and number, each
    // the payload recorded with its id, terminal and time of upload.
    nlohmann::json zReportsOfDay(long long storeId, const std::string& businessDay);

private:
    Database& m_db;
};
