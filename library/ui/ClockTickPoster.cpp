#include "library/ui/ClockTickPoster.h"

namespace vp {

ClockTickPoster::ClockTickPoster() : m_tick([this] { deliver(); }) {}

void ClockTickPoster::post(std::function<void()> call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(std::move(call));
    if (m_wakeUpPosted)
        return;
    m_wakeUpPosted = true;
    // The clock's timers belong to the interface thread: the tick is started there.
    QMetaObject::invokeMethod(
        &m_context, [this] { arm(); }, Qt::QueuedConnection);
}

void ClockTickPoster::arm() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_wakeUpPosted = false;
    }
    if (!m_tick.isRunning())
        m_tick.startOnce(0);
}

void ClockTickPoster::deliver() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        calls.swap(m_calls);
    }
    // A call may destroy the page, and this poster with it: nothing of it is touched afterwards.
    for (const std::function<void()>& call : calls)
        call();
}

} // namespace vp
