// A timer by name on the process clock: a window keeps one member per purpose (the blink, the
// hover's frame step) with its own callback, instead of numbering its timers and switching on the
// number in onTimer. Runs on the clock in force, so tests advance a manual clock to fire it.
// Owned by its window; user-interface thread only. Stopped when destroyed.
#pragma once

#include "platform/ProcessClock.h"

#include <functional>

namespace vp {

class ClockTimer final : private TimerTarget {
public:
    explicit ClockTimer(std::function<void()> onFire = {}) : m_onFire(std::move(onFire)) {}
    ~ClockTimer() { stop(); }
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    void setCallback(std::function<void()> onFire) { m_onFire = std::move(onFire); }
    // Fires every `periodMs` from now on, replacing a running period.
    void start(int periodMs);
    // Fires once, `delayMs` from now, replacing a running period.
    void startOnce(int delayMs);
    void stop();
    bool isRunning() const;

private:
    void onTimer(int id) override;

    std::function<void()> m_onFire;
    bool m_once = false;
};

} // namespace vp
