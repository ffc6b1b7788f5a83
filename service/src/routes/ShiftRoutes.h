#pragma once
// "/api/shifts/…": what a terminal uploads of its shifts (the opening float,
// cash taken in and out of the drawer, the Z report that closes a shift) and
// the day's Z reports of a store for its owner and auditor. Amounts are whole
// paise. A terminal records its own shifts only: the device the request names
// must be one registered to the organisation.
#include "store/ShiftStore.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

class ApiServer;
class Clock;
class DeviceStore;
class RequestGuard;

// What every shift record carries: the shift it belongs to and when that shift opened.
struct ShiftHeading {
    std::string shiftId;
    std::string openedAt;
};

class ShiftRoutes {
public:
    ShiftRoutes(const RequestGuard& guard, ShiftStore& shifts, DeviceStore& devices, const Clock& clock)
        : m_guard(guard)
        , m_shifts(shifts)
        , m_devices(devices)
        , m_clock(clock)
    {
    }

    void install(ApiServer& server);

private:
    struct KeyedRecord {
        std::string key;
        nlohmann::json payload;
    };
    // The steps every shift record shares: who sends it, for which store and
    // terminal, of which shift; `read` checks the rest and names its key.
    void record(const httplib::Request& request, httplib::Response& response, ShiftRecordKind kind, const std::string& what,
        const std::function<KeyedRecord(const nlohmann::json& body, const ShiftHeading& heading)>& read);
    void recordOpening(const httplib::Request& request, httplib::Response& response);
    void recordCashMovement(const httplib::Request& request, httplib::Response& response);
    void recordZReport(const httplib::Request& request, httplib::Response& response);
    void zReports(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    ShiftStore& m_shifts;
    DeviceStore& m_devices;
    const Clock& m_clock;
};
