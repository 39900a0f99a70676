// One recording from its start to the clip it leaves: the countdown, the wait for the program's
// own windows to leave the region, the recording with its pauses, and the drain of the frames the
// writer still has. It owns the capture thread, the frame store and the flags the thread reads;
// its owner (the recording toolbar, the command-line tool, a benchmark) drives it with the time
// and listens to its events. Windowless; the owner's thread only, except that the capture thread
// calls the events' captureThreadEnded as its last act.
#pragma once

#include "gifmaking/FrameStore.h"
#include "platform/CaptureSource.h"
#include "recording/CaptureJob.h"
#include "recording/RecordingFault.h"
#include "recording/RecordingOrder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vp {

// How a recording ended and what it leaves.
struct RecordingOutcome {
    enum class Kind {
        Clip,    // a clip to hand to the works library
        Nothing, // cancelled, or stopped during the countdown: nothing is left on disk
        Fault,   // the clip could not take every frame; `faultText` says why, and `clipPath` is
                 // set when the frames written before are kept
    };
    enum class Reason { Stopped, Cancelled, LengthRanOut, WriteFailed, SourceEnded };
    Kind kind = Kind::Nothing;
    Reason reason = Reason::Stopped;
    std::string name;     // the work's name ("2014.01.14.11.06.50"); empty for a caller's clip
    std::string clipPath; // empty when nothing is kept
    FaultText faultText;
    int32_t framesCaptured = 0;
    int32_t framesWritten = 0;
    // The picture of frame 0 for the library (bottom row first), empty without a frame.
    std::vector<uint8_t> thumbnail;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
};

// The time of a running recording, after each tick.
struct RecordingProgress {
    int32_t countdownSeconds = 0; // while counting down: the whole seconds left, rounded up
    uint64_t recordedMs = 0;      // the time since the first frame was allowed, less the pauses
    double ratio = 0;             // the share of the length recorded, at most 1
};

class RecordingSession {
public:
    enum class State { Idle, CountingDown, WaitingForScreen, Recording, Paused, Draining };
    enum class StartResult { Started, Ignored, ClipNotCreated, ThreadNotStarted };

    // After the length ran out, the recording is handed over no earlier than this: the writer
    // gets its moment, and the toolbar shows that the recording is done.
    static constexpr uint64_t kFinishGraceMs = 500;

    class Events {
    public:
        virtual void changed(State state) = 0;
        virtual void progress(const RecordingProgress& progress) = 0;
        // Called in Draining, before the state goes back to Idle: a start meanwhile is ignored.
        virtual void ended(const RecordingOutcome& outcome) = 0;
        // On the capture thread, as its last act: the owner calls captureEnded() on its own
        // thread (a queued call, or a latch the owner waits on).
        virtual void captureThreadEnded() = 0;

    protected:
        ~Events() = default;
    };

    using ThreadStarter = std::function<std::thread(std::unique_ptr<CaptureJob>)>;

    explicit RecordingSession(Events& events);
    // Stops a capture that still runs and waits for it; its clip stays as it is.
    ~RecordingSession();
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    // Only while Idle. Creates the clip (unless the order names one), starts the capture thread
    // with the gate shut (no frame until screenClear()) and goes to CountingDown or
    // WaitingForScreen. ClipNotCreated leaves the system's error in startError(); nothing is left
    // behind by a failed start.
    StartResult start(const RecordingOrder& order, std::unique_ptr<CaptureSource> source,
                      uint64_t nowMs);
    // The owner's regular tick (the toolbar's 200 ms): the countdown, the length, a failed write.
    void tick(uint64_t nowMs);
    // Recording or waiting for the screen <-> Paused; nothing in the other states.
    void togglePause(uint64_t nowMs);
    // Ends the recording and keeps its clip: Draining at once, the outcome when the capture has
    // ended. During the countdown nothing was recorded, and a stop keeps nothing.
    void stop();
    // Ends the recording and keeps nothing; in Draining, the clip is thrown away at the end.
    void cancel();
    // The program's windows have left the region: the capture may take frames once the countdown
    // is over, and the length runs from the first of them.
    void screenClear(uint64_t nowMs);
    // The capture thread has ended (posted by the owner from captureThreadEnded): joins it and,
    // once nothing else holds the recording, decides its outcome.
    void captureEnded();

    State state() const { return m_state; }
    // The capture thread of the recording has not been joined yet.
    bool captureRunning() const { return !m_captureJoined; }
    uint64_t recordedMs(uint64_t nowMs) const;
    const RecordingOrder& order() const { return m_order; }
    // Why the recording is draining (or why the last one drained).
    RecordingOutcome::Reason drainReason() const {
        return m_discard ? RecordingOutcome::Reason::Cancelled : m_reason;
    }
    int startError() const { return m_startError; }
    // The store of the running recording, or of the last one until the next start.
    const FrameStore* store() const { return m_store.get(); }
    // The thread maker; tests put one in its place that fails.
    void setThreadStarter(ThreadStarter starter) { m_startThread = std::move(starter); }

private:
    bool live() const;
    void setState(State state);
    void drain(RecordingOutcome::Reason reason);
    void finishIfDone();
    RecordingOutcome decideOutcome();
    void emitProgress(uint64_t nowMs);
    void openGateIfDue(uint64_t nowMs);

    Events& m_events;
    ThreadStarter m_startThread;
    State m_state = State::Idle;
    RecordingOrder m_order;
    std::unique_ptr<FrameStore> m_store;
    std::thread m_capture;
    std::atomic<uint8_t> m_stop{0};
    std::atomic<uint8_t> m_finished{1};
    std::atomic<uint8_t> m_screenClear{1};
    std::atomic<uint8_t> m_paused{0};
    bool m_gateOpen = false;     // screenClear() came for this recording
    bool m_captureJoined = true; // the capture thread of this recording has been joined
    bool m_madeClip = false;     // the clip is ours to delete
    bool m_discard = false;
    RecordingOutcome::Reason m_reason = RecordingOutcome::Reason::Stopped;
    uint64_t m_countdownEndMs = 0;
    // The length runs from the first frame the capture may take: after the countdown, once the
    // windows have left the region and no pause holds it back.
    bool m_lengthRunning = false;
    uint64_t m_startMs = 0; // when the length began to run
    uint64_t m_pausedAtMs = 0;
    uint64_t m_pausedMs = 0;
    uint64_t m_lastNowMs = 0;
    int m_startError = 0;
};

} // namespace vp
