/*
 * Drives one recording session from a single waiting thread. The capture thread only counts its
 * end and wakes the waiter; finish() then passes that end to the session, which reports the
 * outcome back through ended(). Comparing ends counted with ends delivered lets the same object
 * run several recordings in turn.
 */
#include "recording/RecordingRun.h"

#include <thread>

namespace vp {

namespace {

uint64_t steadyNowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

RecordingSession::StartResult RecordingRun::start(const RecordingOrder& order,
                                                  std::unique_ptr<CaptureSource> source) {
    // Otherwise finish() after a failed start would return the previous recording's outcome.
    m_outcome.reset();
    const auto started = m_session.start(order, std::move(source), steadyNowMs());
    m_session.screenClear(steadyNowMs());
    return started;
}

void RecordingRun::captureThreadEnded() {
    // Runs on the capture thread; the release pairs with the acquire loads on the waiting side.
    m_threadEnds.fetch_add(1, std::memory_order_release);
    m_threadEnds.notify_all();
}

bool RecordingRun::waitForThreadEnd(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Short slices: atomic::wait has no time limit, and the caller has its own to keep.
    while (!threadEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return threadEnded();
}

RecordingOutcome RecordingRun::finish() {
    m_session.stop();
    // The session is idle here if no recording started, and waiting for a thread end would then
    // block forever.
    if (m_session.state() != RecordingSession::State::Idle) {
        for (int seen = m_threadEnds.load(std::memory_order_acquire); seen <= m_delivered;
             seen = m_threadEnds.load(std::memory_order_acquire))
            m_threadEnds.wait(seen, std::memory_order_acquire);
        ++m_delivered;
        m_session.captureEnded();
    }
    return m_outcome.value_or(RecordingOutcome{});
}

} // namespace vp
