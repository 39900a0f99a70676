#include "platform/qt/SystemClock.h"

#include <QTimer>

#include <chrono>
#include <limits>

namespace vp {

namespace {

// A timer may be stopped from inside its own timeout, so it is released only once control is
// back in the event loop.
void release(QTimer* timer) {
    timer->stop();
    timer->disconnect();
    timer->deleteLater();
}

} // namespace

SystemClock::SystemClock() = default;

SystemClock::~SystemClock() {
    // Destroyed at process exit, possibly after the application object: delete directly.
    for (auto& [key, timer] : m_timers) {
        delete timer;
    }
}

uint64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::startTimer(TimerTarget& target, int id, int periodMs) {
    stopTimer(target, id);
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(periodMs > 0 ? periodMs : 1);
    TimerTarget* targetPtr = &target;
    QObject::connect(timer, &QTimer::timeout, [targetPtr, id] { targetPtr->onTimer(id); });
    m_timers[{&target, id}] = timer;
    timer->start();
}

void SystemClock::stopTimer(TimerTarget& target, int id) {
    auto it = m_timers.find({&target, id});
    if (it == m_timers.end()) {
        return;
    }
    release(it->second);
    m_timers.erase(it);
}

void SystemClock::stopTimers(TimerTarget& target) {
    auto it = m_timers.lower_bound({&target, std::numeric_limits<int>::min()});
    while (it != m_timers.end() && it->first.first == &target) {
        release(it->second);
        it = m_timers.erase(it);
    }
}

bool SystemClock::isTimerRunning(const TimerTarget& target, int id) const {
    return m_timers.count({&target, id}) != 0;
}

} // namespace vp
