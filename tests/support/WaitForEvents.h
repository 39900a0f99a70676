// Runs the test thread's event loop until a condition holds: for code that answers through Qt's
// events (a bus reply, a timer, a socket).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>

namespace vp::testing {

// True when the condition held within `patience`.
inline bool WaitForEvents(const std::function<bool()>& condition,
                          std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < patience.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace vp::testing
