// The one millisecond clock of the process and the window timers that run on it. The system clock
// is the default; tests install a manual clock that fires due timers when it is advanced.
// Timers: user-interface thread only. The time (tickCountMs) may be read from any thread.
#pragma once

#include <cstdint>

namespace vp {

// Anything that owns timers by number: a window.
class TimerTarget {
public:
    virtual void onTimer(int id) = 0;

protected:
    ~TimerTarget() = default;
};

class ProcessClock {
public:
    virtual ~ProcessClock() = default;

    virtual uint64_t nowMs() const = 0;
    // Starts timer `id` of `target` with the period, replacing a running one of the same number.
    virtual void startTimer(TimerTarget& target, int id, int periodMs) = 0;
    virtual void stopTimer(TimerTarget& target, int id) = 0;
    virtual void stopTimers(TimerTarget& target) = 0;
    virtual bool isTimerRunning(const TimerTarget& target, int id) const = 0;
};

// The clock in force: the installed one, else the system clock.
ProcessClock& processClock();
// Installs `clock` for the whole process (nullptr puts the system clock back). The caller keeps
// ownership and must uninstall it before destroying it.
void setProcessClock(ProcessClock* clock);
// Milliseconds on the clock in force.
inline uint64_t tickCountMs() {
    return processClock().nowMs();
}

} // namespace vp
