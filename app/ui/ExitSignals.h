// Turns SIGTERM, SIGINT and SIGHUP into a call on the user-interface thread, so that a signal
// ends the program by the same road as "退出" (settings written once, tiles stopped) instead of
// killing it where it stands. One per process; install on the user-interface thread.
#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vp {

class ExitSignals : public QObject {
public:
    // Installs the handlers; `onSignal` runs from the event loop for each signal that arrives.
    explicit ExitSignals(std::function<void(int signalNumber)> onSignal);
    ~ExitSignals() override; // restores the default handlers

private:
    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vp
