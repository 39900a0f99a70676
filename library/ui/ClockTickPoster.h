// Delivers the conversion queue's calls on the interface thread at the process clock's next tick,
// so that what the works page shows changes only as the clock moves (tests hold a manual clock
// still and see nothing change beneath them). Owned by the library page, which destroys its queue
// first; post from any thread, everything else on the interface thread.
#pragma once

#include "library/ConversionQueue.h"
#include "platform/ClockTimer.h"

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

namespace vp {

class ClockTickPoster final : public InterfacePoster {
public:
    ClockTickPoster();
    void post(std::function<void()> call) override;

private:
    // Starts the tick that delivers, on the interface thread.
    void arm();
    void deliver();

    QObject m_context; // a wake-up still on its way when the poster goes is dropped with it
    ClockTimer m_tick;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_calls; // under m_mutex
    bool m_wakeUpPosted = false;                // under m_mutex
};

} // namespace vp
