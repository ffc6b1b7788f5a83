#pragma once
// "/api/credit-notes": a sale looked up with what is left to return of each
// line, credit notes recorded (online, or uploaded after the terminal made
// them offline) and listed.
#include <httplib.h>

class ApiServer;
class Clock;
class CreditNoteStore;
class RequestGuard;
class SavedBills;

class CreditNoteRoutes {
public:
    CreditNoteRoutes(const RequestGuard& guard, CreditNoteStore& notes, SavedBills& bills, const Clock& clock)
        : m_guard(guard)
        , m_notes(notes)
        , m_bills(bills)
        , m_clock(clock)
    {
    }

    void install(ApiServer& server);

private:
    void returnable(const httplib::Request& request, httplib::Response& response);
    void record(const httplib::Request& request, httplib::Response& response);
    void list(const httplib::Request& request, httplib::Response& response);
    void byNumber(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    CreditNoteStore& m_notes;
    SavedBills& m_bills;
    const Clock& m_clock;
};
