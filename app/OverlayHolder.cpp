/*
 * Asks for the overlay on a thread of its own and repeats the request only while the answer is
 * Failed. The mutex guards the flags and the counter that both threads use. Release ends the
 * thread and is final: m_stop stays set, so a later Start does nothing.
 */
#include "app/OverlayHolder.h"

#include <chrono>

namespace vp {

OverlayAnswer ClaimDisplayOverlay() {
    return OverlayAnswer::Unsupported;
}

OverlayHolder::OverlayHolder(std::function<OverlayAnswer()> claim) : m_claim(std::move(claim)) {}

OverlayHolder::~OverlayHolder() {
    Release();
}

void OverlayHolder::Start() {
    std::lock_guard lock(m_mutex);
    // A thread that has finished is still joinable until Release joins it, so a second Start is
    // refused then too.
    if (m_thread.joinable() || m_stop)
        return;
    m_running = true;
    m_thread = std::thread([this] { ClaimOverlayThread(); });
}

void OverlayHolder::ClaimOverlayThread() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        ++m_attempts;
        // The claim runs without the mutex, so the state can be read while it takes its time.
        lock.unlock();
        const OverlayAnswer answer = m_claim();
        lock.lock();
        if (answer == OverlayAnswer::Claimed)
            m_held = true;
        if (answer != OverlayAnswer::Failed)
            break;
        // Release cuts this pause short by setting m_stop and notifying.
        m_wake.wait_for(lock, std::chrono::milliseconds(kRetryMs), [this] { return m_stop; });
    }
    m_running = false;
}

void OverlayHolder::Release() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined without the mutex, which the thread needs in order to finish; holding it here would
    // deadlock.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    m_held = false;
}

bool OverlayHolder::holdsOverlay() const {
    std::lock_guard lock(m_mutex);
    return m_held;
}

bool OverlayHolder::threadRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

int OverlayHolder::attempts() const {
    std::lock_guard lock(m_mutex);
    return m_attempts;
}

} // namespace vp
