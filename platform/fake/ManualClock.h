// A process clock for tests: time stands still until advance() moves it, and every window timer
// that falls due on the way fires then, in order. Owned by the test; user-interface thread only.
#pragma once

#include "platform/ProcessClock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vp {

class ManualClock final : public ProcessClock {
public:
    explicit ManualClock(uint64_t startMs = 100000) : m_nowMs(startMs) {}

    uint64_t nowMs() const override { return m_nowMs; }
    void startTimer(TimerTarget& target, int id, int periodMs) override;
    void stopTimer(TimerTarget& target, int id) override;
    void stopTimers(TimerTarget& target) override;
    bool isTimerRunning(const TimerTarget& target, int id) const override;

    // Moves the clock forward by `ms`. Each timer due on the way fires at its due time (the clock
    // reads that time during the call), earliest first, ties in the order the timers were started;
    // a period-p timer fires again p ms later. Timers started or stopped by a handler count at
    // once.
    void advance(uint64_t ms);
    size_t runningTimers() const { return m_timers.size(); }

private:
    struct Timer {
        TimerTarget* target;
        int id;
        uint64_t periodMs;
        uint64_t dueMs;
        uint64_t sequence;
    };
    uint64_t m_nowMs;
    uint64_t m_nextSequence = 0;
    std::vector<Timer> m_timers;
};

// Installs a manual clock for the life of the object (a test fixture member).
class ScopedManualClock {
public:
    explicit ScopedManualClock(uint64_t startMs = 100000) : m_clock(startMs) {
        setProcessClock(&m_clock);
    }
    ~ScopedManualClock() { setProcessClock(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

    ManualClock& clock() { return m_clock; }

private:
    ManualClock m_clock;
};

} // namespace vp
