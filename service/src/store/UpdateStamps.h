#pragma once
// Hands out change stamps that never repeat and never go back, even within
// one millisecond. A delta answers with a stamp as its `serverTime`, so any
// change made after that answer carries a later stamp and is found by the
// next delta's "changed after since".
#include "app/Clock.h"

#include <mutex>
#include <string>

class UpdateStamps {
public:
    explicit UpdateStamps(const Clock& clock) : m_clock(clock) {}

    std::string next();

private:
    const Clock& m_clock;
    std::mutex m_mutex;
    TimePoint m_last {};
};
