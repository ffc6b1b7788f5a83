/*
 * Declares a handler class that holds references to its guard, both stores and the clock, so these
 * objects must outlive it. The allocating and reserving handlers take the number series as an
 * argument, which lets the same method serve more than one series.
 */
#pragma once
// "/api/desktop/…": device registration, invoice and credit note numbers.
#include "store/InvoiceNumberStore.h"

#include <httplib.h>

class ApiServer;

class Clock;
class DeviceStore;
class RequestGuard;

class DesktopRoutes {
public:
    DesktopRoutes(const RequestGuard& guard, DeviceStore& devices, InvoiceNumberStore& numbers, const Clock& clock)
        : m_guard(guard)
        , m_devices(devices)
        , m_numbers(numbers)
        , m_clock(clock)
    {
    }

    void install(ApiServer& server);

private:
    void registerDevice(const httplib::Request& request, httplib::Response& response);
    void allocateNumbers(const httplib::Request& request, httplib::Response& response, NumberSeries series);
    void reserveNumber(const httplib::Request& request, httplib::Response& response, NumberSeries series);

    const RequestGuard& m_guard;
    DeviceStore& m_devices;
    InvoiceNumberStore& m_numbers;
    const Clock& m_clock;
};
