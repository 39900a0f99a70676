// The real process clock: a steady millisecond count and window timers on QTimer. Created on first
// use by processClock(); its timers run on the user-interface thread.
#pragma once

#include "platform/ProcessClock.h"

#include <map>
#include <memory>
#include <utility>

class QTimer;

namespace vp {

class SystemClock final : public ProcessClock {
public:
    SystemClock();
    ~SystemClock() override;

    uint64_t nowMs() const override;
    void startTimer(TimerTarget& target, int id, int periodMs) override;
    void stopTimer(TimerTarget& target, int id) override;
    void stopTimers(TimerTarget& target) override;
    bool isTimerRunning(const TimerTarget& target, int id) const override;

private:
    using Key = std::pair<const TimerTarget*, int>;
    std::map<Key, QTimer*> m_timers;
};

} // namespace vp
