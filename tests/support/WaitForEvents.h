// Runs the test thread's event loop until a condition holds: for code that answers through Qt's
// events (a bus reply, a timer, a socket).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <thread>

namespace vp::testing {

// True when the condition held within `patience`.
inline bool WaitForEvents(const std::function<bool()>& condition,
                          std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    QElapsedTimer timer;
    timer.start();
    // A short sleep between rounds leaves the machine to the program and servers being waited on.
    while (!condition() && timer.elapsed() < patience.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

} // namespace vp::testing
