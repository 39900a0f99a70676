#include "platform/ClockTimer.h"

namespace vp {

namespace {
// A ClockTimer is its own target, so one number serves every instance.
constexpr int kTimerId = 1;
} // namespace

void ClockTimer::start(int periodMs) {
    m_once = false;
    processClock().startTimer(*this, kTimerId, periodMs);
}

void ClockTimer::startOnce(int delayMs) {
    m_once = true;
    processClock().startTimer(*this, kTimerId, delayMs);
}

void ClockTimer::stop() {
    processClock().stopTimer(*this, kTimerId);
}

bool ClockTimer::isRunning() const {
    return processClock().isTimerRunning(*this, kTimerId);
}

void ClockTimer::onTimer(int /*id*/) {
    if (m_once) {
        stop();
    }
    // The callback may restart the timer or destroy its owner (and this timer): it runs from a
    // copy, and nothing of this object is touched after it.
    if (m_onFire) {
        const std::function<void()> onFire = m_onFire;
        onFire();
    }
}

} // namespace vp
