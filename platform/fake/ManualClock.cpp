/*
 * Keeps timers in a plain list and fires them only inside advance(), which steps from one due time
 * to the next. Handlers run in the middle of that loop and may change the list, so the earliest
 * timer is searched for again on every round.
 */
#include "platform/fake/ManualClock.h"

#include <algorithm>

namespace vp {

void ManualClock::startTimer(TimerTarget& target, int id, int periodMs) {
    // Removing the old entry keeps one timer per target and id.
    stopTimer(target, id);
    // A zero period would fire forever within one advance; the system clock rounds it up likewise.
    const uint64_t period = periodMs > 0 ? static_cast<uint64_t>(periodMs) : 1;
    m_timers.push_back({&target, id, period, m_nowMs + period, m_nextSequence++});
}

void ManualClock::stopTimer(TimerTarget& target, int id) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.target == &target && t.id == id; });
}

void ManualClock::stopTimers(TimerTarget& target) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.target == &target; });
}

bool ManualClock::isTimerRunning(const TimerTarget& target, int id) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.target == &target && t.id == id; });
}

void ManualClock::advance(uint64_t ms) {
    const uint64_t endMs = m_nowMs + ms;
    for (;;) {
        auto next =
            std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.sequence < b.sequence;
            });
        if (next == m_timers.end() || next->dueMs > endMs) {
            break;
        }
        m_nowMs = next->dueMs;
        // Moved on before the handler runs, which may invalidate `next`. A timer of period 40
        // started at 0 fires at 40 and 80 during advance(100), and is then due at 120.
        next->dueMs += next->periodMs;
        TimerTarget* target = next->target;
        const int id = next->id;
        target->onTimer(id); // may start or stop timers: `next` is not used afterwards
    }
    m_nowMs = endMs;
}

} // namespace vp
