/*
 * Turns clock time into strictly rising stamps: two calls at millisecond 500 give 500 and 501.
 */
#include "store/UpdateStamps.h"

std::string UpdateStamps::next()
{
    using namespace std::chrono;
    std::lock_guard<std::mutex> guard(m_mutex);
    TimePoint now = time_point_cast<milliseconds>(m_clock.now());
    if (now <= m_last)
        now = m_last + milliseconds(1);
    m_last = now;
    return isoTime(now);
}
