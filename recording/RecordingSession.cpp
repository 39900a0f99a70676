#include "recording/RecordingSession.h"

#include "recording/CaptureThread.h"
#include "recording/NewClip.h"
#include "recording/RecorderLabels.h"
#include "recording/RecordingFault.h"

#include <unistd.h>

#include <system_error>

namespace vp {

RecordingSession::RecordingSession(Events& events)
    : m_events(events), m_startThread([](std::unique_ptr<CaptureJob> job) {
          return std::thread(CaptureThread, std::move(job));
      }) {}

RecordingSession::~RecordingSession() {
    if (m_capture.joinable()) {
        m_stop.store(1, std::memory_order_release);
        m_capture.join();
    }
}

bool RecordingSession::live() const {
    return m_state != State::Idle && m_state != State::Draining;
}

void RecordingSession::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    m_events.changed(state);
}

RecordingSession::StartResult RecordingSession::start(const RecordingOrder& order,
                                                      std::unique_ptr<CaptureSource> source,
                                                      uint64_t nowMs) {
    if (m_state != State::Idle)
        return StartResult::Ignored; // one recording at a time, the drained one included
    m_startError = 0;
    std::string name, clipPath = order.clipPath;
    if (clipPath.empty()) {
        NewClip clip;
        if (!CreateNewClip(order.startedAt, order.nameTaken, clip)) {
            m_startError = clip.error;
            return StartResult::ClipNotCreated;
        }
        name = clip.name;
        clipPath = clip.path;
    }
    m_order = order;
    m_madeClip = order.clipPath.empty();
    m_store = std::make_unique<FrameStore>(order.storeFrames > 0 ? order.storeFrames : 1);
    m_store->name = name;
    m_store->clipPath = clipPath;

    auto job = std::make_unique<CaptureJob>();
    job->store = m_store.get();
    job->fps = order.fps;
    job->sign = order.sign;
    job->left = order.region.left;
    job->top = order.region.top;
    job->right = order.region.right;
    job->bottom = order.region.bottom;
    job->finished = &m_finished;
    job->stop = &m_stop;
    job->screenClear = &m_screenClear;
    job->paused = &m_paused;
    job->onFinished = [this] { m_events.captureThreadEnded(); };
    job->widthMax = order.widthMax;
    job->heightMax = order.heightMax;
    job->decorate = order.decorate;
    job->pointer = order.pointer;
    job->source = std::move(source);
    job->sourceOpened = order.sourceOpened;

    // Set before the thread runs: a stop that comes before its first step must not be lost, and
    // no frame may be taken before the gate opens.
    m_stop.store(0, std::memory_order_release);
    m_finished.store(0, std::memory_order_release);
    m_screenClear.store(0, std::memory_order_release);
    m_paused.store(0, std::memory_order_release);
    try {
        m_capture = m_startThread(std::move(job));
    } catch (const std::system_error&) {
        // Out of threads or memory: nothing was recorded, and the next start may well succeed.
        if (m_madeClip)
            ::unlink(clipPath.c_str()); // the empty clip that reserved the name
        m_store.reset();
        m_finished.store(1, std::memory_order_release);
        return StartResult::ThreadNotStarted;
    }
    m_captureJoined = false;
    m_gateOpen = false;
    m_discard = false;
    m_reason = RecordingOutcome::Reason::Stopped;
    m_pausedMs = 0;
    m_pausedAtMs = 0;
    m_lastNowMs = nowMs;
    m_lengthRunning = false;
    m_startMs = 0;
    m_countdownEndMs =
        order.countdownSeconds > 0 ? nowMs + uint64_t(order.countdownSeconds) * 1000 : 0;
    setState(m_countdownEndMs != 0 ? State::CountingDown : State::WaitingForScreen);
    return StartResult::Started;
}

uint64_t RecordingSession::recordedMs(uint64_t nowMs) const {
    if (m_state == State::Idle || !m_lengthRunning || nowMs < m_startMs)
        return 0;
    const uint64_t pausing = m_state == State::Paused ? nowMs - m_pausedAtMs : 0;
    return nowMs - m_startMs - m_pausedMs - pausing;
}

void RecordingSession::emitProgress(uint64_t nowMs) {
    RecordingProgress progress;
    if (m_state == State::CountingDown) {
        progress.countdownSeconds = int32_t((m_countdownEndMs - nowMs + 999) / 1000);
    } else {
        progress.recordedMs = recordedMs(nowMs);
        progress.ratio = RecordingRatio(progress.recordedMs, m_order.lengthSeconds);
    }
    m_events.progress(progress);
}

void RecordingSession::tick(uint64_t nowMs) {
    m_lastNowMs = nowMs;
    if (m_state == State::Idle)
        return;
    if (live() && m_store->writeFailed.load(std::memory_order_acquire) == 1) {
        // The clip takes no more frames (a full disk): what it holds is kept, and recording on
        // would only lose the rest.
        drain(RecordingOutcome::Reason::WriteFailed);
        return;
    }
    switch (m_state) {
    case State::CountingDown:
        if (nowMs < m_countdownEndMs) {
            emitProgress(nowMs);
            return;
        }
        // The gate opens once the digits have gone, and the length runs from the first frame:
        // the moment the digits take to leave the screen is not taken from the recording.
        m_countdownEndMs = 0;
        openGateIfDue(nowMs);
        setState(m_gateOpen ? State::Recording : State::WaitingForScreen);
        emitProgress(nowMs);
        return;
    case State::WaitingForScreen:
    case State::Recording:
        emitProgress(nowMs);
        if (recordedMs(nowMs) >= uint64_t(m_order.lengthSeconds) * 1000)
            drain(RecordingOutcome::Reason::LengthRanOut);
        return;
    case State::Draining:
        finishIfDone();
        return;
    case State::Paused: // the time left stands still
    case State::Idle:
        return;
    }
}

void RecordingSession::togglePause(uint64_t nowMs) {
    switch (m_state) {
    case State::WaitingForScreen:
    case State::Recording:
        m_pausedAtMs = nowMs;
        m_paused.store(1, std::memory_order_release);
        setState(State::Paused);
        return;
    case State::Paused:
        if (m_lengthRunning)
            m_pausedMs += nowMs - m_pausedAtMs;
        m_paused.store(0, std::memory_order_release);
        openGateIfDue(nowMs); // a gate opened during the pause: its first frame comes now
        setState(m_gateOpen ? State::Recording : State::WaitingForScreen);
        emitProgress(nowMs);
        return;
    case State::Idle:
    case State::CountingDown:
    case State::Draining:
        return; // nothing runs, nothing was recorded yet, or nothing is left to pause
    }
}

void RecordingSession::stop() {
    if (m_state == State::CountingDown) {
        cancel(); // nothing recorded yet: stopping now keeps nothing
        return;
    }
    if (live())
        drain(RecordingOutcome::Reason::Stopped);
}

void RecordingSession::cancel() {
    if (m_state == State::Idle)
        return;
    m_discard = true;
    if (m_state != State::Draining)
        drain(RecordingOutcome::Reason::Cancelled);
    else
        finishIfDone(); // a clip waiting for the grace is thrown away at once
}

void RecordingSession::screenClear(uint64_t nowMs) {
    if (!live() || m_gateOpen)
        return;
    m_gateOpen = true;
    openGateIfDue(nowMs);
    if (m_state == State::WaitingForScreen)
        setState(State::Recording);
}

void RecordingSession::openGateIfDue(uint64_t nowMs) {
    if (!m_gateOpen || m_countdownEndMs != 0)
        return; // the windows are still leaving, or the digits still count down
    m_screenClear.store(1, std::memory_order_release);
    // A paused capture takes no frame: the length waits for the pause's end.
    if (!m_lengthRunning && m_paused.load(std::memory_order_relaxed) == 0) {
        m_lengthRunning = true;
        m_startMs = nowMs;
        m_pausedMs = 0;
    }
}

void RecordingSession::captureEnded() {
    if (m_captureJoined || m_finished.load(std::memory_order_acquire) == 0)
        return;       // a late or early post: the thread's last act has not come for this recording
    m_capture.join(); // the finished flag is its last act, so this returns at once
    m_captureJoined = true;
    if (live())
        drain(RecordingOutcome::Reason::SourceEnded); // the stream stopped or changed size
    else
        finishIfDone();
}

void RecordingSession::drain(RecordingOutcome::Reason reason) {
    m_reason = reason;
    if (reason == RecordingOutcome::Reason::Cancelled)
        m_discard = true;
    m_stop.store(1, std::memory_order_release);
    setState(State::Draining);
    finishIfDone();
}

void RecordingSession::finishIfDone() {
    if (m_state != State::Draining || !m_captureJoined)
        return;
    // After the length ran out the clip is handed over only once the grace has passed.
    if (m_reason == RecordingOutcome::Reason::LengthRanOut && !m_discard &&
        recordedMs(m_lastNowMs) < uint64_t(m_order.lengthSeconds) * 1000 + kFinishGraceMs)
        return;
    const RecordingOutcome outcome = decideOutcome();
    m_paused.store(0, std::memory_order_release);
    m_events.ended(outcome);
    setState(State::Idle);
}

RecordingOutcome RecordingSession::decideOutcome() {
    FrameStore& store = *m_store;
    RecordingOutcome outcome;
    outcome.reason = m_discard ? RecordingOutcome::Reason::Cancelled : m_reason;
    outcome.framesCaptured = store.count.load(std::memory_order_acquire);
    outcome.framesWritten = store.framesWritten.load(std::memory_order_relaxed);
    const bool writeFailed = store.writeFailed.load(std::memory_order_acquire) == 1;
    const bool keep = !m_discard && !(writeFailed && outcome.framesWritten == 0);
    if (!keep) {
        // Cancelled, or a clip that holds nothing: no work to show, convert or delete. A clip
        // the caller named is the caller's to keep or delete.
        if (m_madeClip)
            ::unlink(store.clipPath.c_str());
    } else {
        outcome.name = store.name;
        outcome.clipPath = store.clipPath;
        outcome.thumbnail = store.thumbnail;
        outcome.thumbnailWidth = store.thumbnailWidth;
        outcome.thumbnailHeight = store.thumbnailHeight;
    }
    if (m_discard) {
        outcome.kind = RecordingOutcome::Kind::Nothing;
    } else if (writeFailed) {
        outcome.kind = RecordingOutcome::Kind::Fault;
        outcome.faultText = WriteFailedText(store.writeError.load(std::memory_order_relaxed),
                                            m_order.moviesFolder, outcome.framesWritten,
                                            store.frames.empty() ? 0 : store.frames[0].delayMs);
    } else {
        outcome.kind = RecordingOutcome::Kind::Clip;
    }
    return outcome;
}

} // namespace vp
