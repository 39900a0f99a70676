// A recording for a thread that can wait on it, with no windows to clear from the region: the
// command-line tool, the benchmarks and the tests of the capture. It runs a RecordingSession whose
// capture thread's end it catches itself and delivers on the caller's thread. The caller's thread
// only (the capture thread only raises the latch).
#pragma once

#include "recording/RecordingSession.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace vp {

class RecordingRun final : private RecordingSession::Events {
public:
    RecordingRun() = default;

    // Starts at once, the gate open: frames are taken from the first moment.
    RecordingSession::StartResult start(const RecordingOrder& order,
                                        std::unique_ptr<CaptureSource> source);
    // Whether the capture thread ended by itself (a stream that stopped) within `patience`.
    bool waitForThreadEnd(std::chrono::milliseconds patience);
    bool threadEnded() const { return m_threadEnds.load(std::memory_order_acquire) > m_delivered; }
    // Stops, waits for the writer to finish the clip and returns what the recording left.
    RecordingOutcome finish();

    // The store of the running recording, or of the last one until the next start.
    const FrameStore& store() const { return *m_session.store(); }
    RecordingSession& session() { return m_session; }

private:
    void changed(RecordingSession::State) override {}
    void progress(const RecordingProgress&) override {}
    void ended(const RecordingOutcome& outcome) override { m_outcome = outcome; }
    void captureThreadEnded() override;

    RecordingSession m_session{*this};
    std::atomic<int> m_threadEnds{0};
    int m_delivered = 0;
    std::optional<RecordingOutcome> m_outcome;
};

} // namespace vp
