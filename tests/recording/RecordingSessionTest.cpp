// One recording's session without windows: every state against every order the owner can give,
// the countdown, the length and its grace, a failed write and a failed start, with a scripted
// source on the capture thread and the time handed in by the test.
#include "recording/RecordingSession.h"
#include "gifmaking/ClipFile.h"
#include "recording/CaptureThread.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vp {
namespace {

using State = RecordingSession::State;
using Kind = RecordingOutcome::Kind;
using Reason = RecordingOutcome::Reason;
namespace fs = std::filesystem;

// What the capture thread's source is told and lets through; shared with the test thread.
struct Script {
    std::atomic<int> grabs{0};
    std::atomic<int> allowed{INT_MAX}; // grabs beyond it give no picture
    std::atomic<bool> end{false};      // the stream stopped: the recording ends by itself
    std::atomic<int> opens{0};
    std::atomic<int> openedFps{0};
    std::atomic<bool> openedPointer{false};
};

class ScriptedSource final : public CaptureSource {
public:
    ScriptedSource(Script& script, const Rect& region) : m_script(script), m_region(region) {}
    bool open(const CaptureRequest& request, std::string*) override {
        m_script.openedFps = request.fps;
        m_script.openedPointer = request.pointer;
        ++m_script.opens;
        return true;
    }
    Rect screen() const override { return m_region; }
    Rect region() const override { return m_region; }
    bool grab(std::vector<uint8_t>& pixels) override {
        if (m_script.end.load() || m_script.grabs.load() >= m_script.allowed.load())
            return false;
        pixels.assign(size_t(m_region.width()) * size_t(m_region.height()) * 4, 0x80);
        ++m_script.grabs;
        return true;
    }
    bool ended() const override { return m_script.end.load(); }

private:
    Script& m_script;
    Rect m_region;
};

// Keeps what the session said; the capture thread's last act is a latch the test waits on, as
// the toolbar's queued call would be.
struct EventLog : RecordingSession::Events {
    std::vector<State> states;
    std::vector<RecordingProgress> ticks;
    std::optional<RecordingOutcome> outcome;
    std::function<void()> onEnded;
    std::atomic<int> threadEnds{0};

    void changed(State state) override { states.push_back(state); }
    void progress(const RecordingProgress& p) override { ticks.push_back(p); }
    void ended(const RecordingOutcome& o) override {
        outcome = o;
        if (onEnded)
            onEnded();
    }
    void captureThreadEnded() override {
        threadEnds.fetch_add(1);
        threadEnds.notify_all();
    }
    void waitForThreadEnd(int ends = 1) {
        for (int seen = threadEnds.load(); seen < ends; seen = threadEnds.load())
            threadEnds.wait(seen);
    }
};

constexpr uint64_t kT0 = 100000;
const Rect kRegion = Rect::fromSize(0, 0, 64, 48);

class SessionTest : public ::testing::Test {
protected:
    SessionTest() { fs::create_directories("movies"); }

    RecordingOrder order(int countdownSeconds = 0) {
        RecordingOrder o;
        o.fps = 12;
        o.lengthSeconds = 6;
        o.countdownSeconds = countdownSeconds;
        o.region = kRegion;
        o.startedAt = 1389697610;
        o.moviesFolder = "/data/movies";
        return o;
    }
    RecordingSession::StartResult start(const RecordingOrder& o, uint64_t now = kT0) {
        return session.start(o, std::make_unique<ScriptedSource>(script, o.region), now);
    }
    void waitForFrames(int frames) {
        while (session.store()->framesWritten.load() < frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Delivers the capture thread's end as the owner would, once it has come.
    void deliverThreadEnd() {
        log.waitForThreadEnd(++m_ends);
        session.captureEnded();
    }
    // Brings a fresh session to `state`; the clock then stands at kT0 + 1000.
    void reach(State state) {
        if (state == State::Idle)
            return;
        ASSERT_EQ(start(order(state == State::CountingDown ? 3 : 0)),
                  RecordingSession::StartResult::Started);
        if (state == State::CountingDown || state == State::WaitingForScreen) {
            session.tick(kT0 + 1000);
            ASSERT_EQ(session.state(), state);
            return;
        }
        session.screenClear(kT0);
        waitForFrames(1);
        session.tick(kT0 + 1000);
        if (state == State::Paused)
            session.togglePause(kT0 + 1000);
        if (state == State::Draining)
            session.tick(kT0 + 6000); // the length ran out; the grace has not passed
        ASSERT_EQ(session.state(), state);
    }
    // Ends whatever runs and returns how it ended.
    RecordingOutcome finish() {
        if (session.state() != State::Draining)
            session.stop();
        if (session.state() == State::Draining)
            deliverThreadEnd();
        session.tick(kT0 + 60000);
        EXPECT_EQ(session.state(), State::Idle);
        return log.outcome.value_or(RecordingOutcome{});
    }

    testing::TempDir dir;
    Script script;
    EventLog log;
    RecordingSession session{log};

private:
    int m_ends = 0;
};

// Every order in every state: where it leads, and what the recording leaves when it is then
// stopped. Orders that do not apply in a state change nothing.
struct OrderCase {
    State from;
    const char* order;
    State to;
    std::optional<Kind> left; // none: nothing ran, so nothing ended
};

class SessionOrderTest : public SessionTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(SessionOrderTest, LeadsToItsStateAndLeavesItsOutcome) {
    const OrderCase& c = GetParam();
    reach(c.from);
    const std::string what = c.order;
    const uint64_t now = kT0 + 1000;
    if (what == "stop")
        session.stop();
    else if (what == "cancel")
        session.cancel();
    else if (what == "pause")
        session.togglePause(now);
    else if (what == "screen clear")
        session.screenClear(now);
    else if (what == "start") {
        EXPECT_EQ(start(order(), now), c.from == State::Idle
                                           ? RecordingSession::StartResult::Started
                                           : RecordingSession::StartResult::Ignored);
    }
    EXPECT_EQ(session.state(), c.to);
    if (session.state() == State::Idle) {
        EXPECT_FALSE(c.left.has_value());
        return;
    }
    const RecordingOutcome outcome = finish();
    ASSERT_TRUE(c.left.has_value());
    EXPECT_EQ(outcome.kind, *c.left);
    if (outcome.kind == Kind::Clip) {
        EXPECT_TRUE(fs::exists(outcome.clipPath)) << outcome.clipPath;
        EXPECT_TRUE(outcome.clipPath.starts_with("movies/") && outcome.clipPath.ends_with(".clip"));
    } else {
        EXPECT_TRUE(fs::is_empty("movies")); // neither the clip nor anything else
    }
}

std::string orderCaseName(const ::testing::TestParamInfo<OrderCase>& info) {
    static const char* const names[] = {"Idle",      "CountingDown", "WaitingForScreen",
                                        "Recording", "Paused",       "Draining"};
    std::string name = std::string(names[int(info.param.from)]) + "_" + info.param.order;
    for (char& ch : name)
        if (ch == ' ')
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryState, SessionOrderTest,
    ::testing::Values(
        OrderCase{State::Idle, "stop", State::Idle, {}},
        OrderCase{State::Idle, "cancel", State::Idle, {}},
        OrderCase{State::Idle, "pause", State::Idle, {}},
        OrderCase{State::Idle, "screen clear", State::Idle, {}},
        OrderCase{State::Idle, "start", State::WaitingForScreen, Kind::Clip},
        // Nothing is recorded before the countdown's end: a stop keeps nothing.
        OrderCase{State::CountingDown, "stop", State::Draining, Kind::Nothing},
        OrderCase{State::CountingDown, "cancel", State::Draining, Kind::Nothing},
        OrderCase{State::CountingDown, "pause", State::CountingDown, Kind::Nothing},
        OrderCase{State::CountingDown, "start", State::CountingDown, Kind::Nothing},
        OrderCase{State::WaitingForScreen, "stop", State::Draining, Kind::Clip},
        OrderCase{State::WaitingForScreen, "cancel", State::Draining, Kind::Nothing},
        OrderCase{State::WaitingForScreen, "pause", State::Paused, Kind::Clip},
        OrderCase{State::WaitingForScreen, "screen clear", State::Recording, Kind::Clip},
        OrderCase{State::WaitingForScreen, "start", State::WaitingForScreen, Kind::Clip},
        OrderCase{State::Recording, "stop", State::Draining, Kind::Clip},
        OrderCase{State::Recording, "cancel", State::Draining, Kind::Nothing},
        OrderCase{State::Recording, "pause", State::Paused, Kind::Clip},
        OrderCase{State::Recording, "screen clear", State::Recording, Kind::Clip},
        OrderCase{State::Recording, "start", State::Recording, Kind::Clip},
        OrderCase{State::Paused, "stop", State::Draining, Kind::Clip},
        OrderCase{State::Paused, "cancel", State::Draining, Kind::Nothing},
        OrderCase{State::Paused, "pause", State::Recording, Kind::Clip},
        OrderCase{State::Paused, "screen clear", State::Paused, Kind::Clip},
        OrderCase{State::Paused, "start", State::Paused, Kind::Clip},
        // The length ran out: only a cancel still changes what is left.
        OrderCase{State::Draining, "stop", State::Draining, Kind::Clip},
        OrderCase{State::Draining, "cancel", State::Draining, Kind::Nothing},
        OrderCase{State::Draining, "pause", State::Draining, Kind::Clip},
        OrderCase{State::Draining, "screen clear", State::Draining, Kind::Clip},
        OrderCase{State::Draining, "start", State::Draining, Kind::Clip}),
    orderCaseName);

TEST_F(SessionTest, TheCountdownTakesNoFrameAndTheLengthRunsFromItsEnd) {
    ASSERT_EQ(start(order(3)), RecordingSession::StartResult::Started);
    session.screenClear(kT0); // the windows left early: the gate still waits for the countdown
    std::vector<int32_t> seconds;
    for (uint64_t t = 200; t < 3000; t += 200) {
        session.tick(kT0 + t);
        seconds.push_back(log.ticks.back().countdownSeconds);
    }
    EXPECT_EQ(seconds.front(), 3);
    EXPECT_EQ(seconds.back(), 1);
    EXPECT_EQ(session.state(), State::CountingDown);
    EXPECT_EQ(session.recordedMs(kT0 + 2800), 0u);
    // The capture thread runs and would have taken a frame by now, were the gate open.
    while (script.opens.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t countdownOverUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count();

    session.tick(kT0 + 3000);
    EXPECT_EQ(session.state(), State::Recording);
    EXPECT_EQ(log.ticks.back().countdownSeconds, 0);
    EXPECT_EQ(log.ticks.back().recordedMs, 0u);
    EXPECT_EQ(session.recordedMs(kT0 + 4500), 1500u);
    EXPECT_EQ(log.states, (std::vector<State>{State::CountingDown, State::Recording}));
    // The capture thread publishes a frame through the store's count (release), so the record is
    // read after that, not after the writer's relaxed tally.
    while (session.store()->count.load(std::memory_order_acquire) < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(session.store()->frames[0].capturedAtUs, countdownOverUs);
    session.tick(kT0 + 9000); // six seconds after the countdown's end
    EXPECT_EQ(session.state(), State::Draining);
    EXPECT_EQ(finish().kind, Kind::Clip);
}

// The length counts from the first frame the capture may take: neither the countdown's digits
// leaving the screen, nor the windows leaving the region, nor a pause before that first frame
// takes time from it.
struct LengthCase {
    const char* name;
    int32_t countdownSeconds;
    uint64_t clearAtMs;      // when the windows (or the digits) have left the region
    uint64_t pausedUntilMs;  // paused from 100 ms on until then; 0: no pause
    uint64_t firstFrameAtMs; // when the length begins to run
};

void PrintTo(const LengthCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionLengthTest : public SessionTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(SessionLengthTest, RunsFromTheFirstFrame) {
    const LengthCase& c = GetParam();
    const uint64_t countdownMs = uint64_t(c.countdownSeconds) * 1000;
    ASSERT_EQ(start(order(c.countdownSeconds)), RecordingSession::StartResult::Started);
    if (c.pausedUntilMs != 0)
        session.togglePause(kT0 + 100);
    if (c.clearAtMs < countdownMs)
        session.screenClear(kT0 + c.clearAtMs);
    if (c.countdownSeconds > 0) {
        session.tick(kT0 + countdownMs);
        EXPECT_EQ(session.recordedMs(kT0 + countdownMs + 100),
                  c.clearAtMs < countdownMs ? 100u : 0u);
    }
    if (c.clearAtMs >= countdownMs)
        session.screenClear(kT0 + c.clearAtMs);
    if (c.pausedUntilMs != 0) {
        EXPECT_EQ(session.state(), State::Paused);
        EXPECT_EQ(session.recordedMs(kT0 + c.pausedUntilMs), 0u);
        session.togglePause(kT0 + c.pausedUntilMs);
    }
    EXPECT_EQ(session.state(), State::Recording);
    const uint64_t first = kT0 + c.firstFrameAtMs;
    EXPECT_EQ(session.recordedMs(first), 0u);
    EXPECT_EQ(session.recordedMs(first + 1000), 1000u);
    session.tick(first + 5800);
    EXPECT_EQ(session.state(), State::Recording);
    EXPECT_EQ(log.ticks.back().recordedMs, 5800u);
    session.tick(first + 6000);
    EXPECT_EQ(session.state(), State::Draining);
    EXPECT_EQ(finish().reason, Reason::LengthRanOut);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SessionLengthTest,
    ::testing::Values(LengthCase{"DigitsLeaveIn250Ms", 3, 3250, 0, 3250},
                      LengthCase{"WindowsLeftDuringTheCountdown", 3, 100, 0, 3000},
                      LengthCase{"WindowsLeaveIn300Ms", 0, 300, 0, 300},
                      LengthCase{"PausedBeforeTheFirstFrame", 0, 500, 2000, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, TheLengthRunsOutThenTheClipIsHandedOverAfterTheGrace) {
    ASSERT_EQ(start(order()), RecordingSession::StartResult::Started);
    session.screenClear(kT0);
    waitForFrames(1);
    session.tick(kT0 + 3000);
    EXPECT_DOUBLE_EQ(log.ticks.back().ratio, 0.5);
    session.tick(kT0 + 5800);
    EXPECT_EQ(session.state(), State::Recording);
    session.tick(kT0 + 6000);
    EXPECT_EQ(session.state(), State::Draining);
    EXPECT_DOUBLE_EQ(log.ticks.back().ratio, 1.0);
    deliverThreadEnd(); // the writer is done before the grace has passed
    session.tick(kT0 + 6400);
    EXPECT_EQ(session.state(), State::Draining);
    EXPECT_FALSE(log.outcome.has_value());
    session.tick(kT0 + 6600);
    EXPECT_EQ(session.state(), State::Idle);
    ASSERT_TRUE(log.outcome.has_value());
    EXPECT_EQ(log.outcome->kind, Kind::Clip);
    EXPECT_EQ(log.outcome->reason, Reason::LengthRanOut);
    EXPECT_GE(log.outcome->framesWritten, 1);
    EXPECT_GT(log.outcome->thumbnailWidth, 0);
    ClipFile clip;
    ASSERT_TRUE(LoadClip(log.outcome->clipPath, clip));
    EXPECT_EQ(int32_t(clip.frames.size()), log.outcome->framesWritten);
    EXPECT_EQ(log.states.back(), State::Idle);

    // A grace that passes before the writer is done hands over when it is.
    script.grabs = 0;
    log.outcome.reset();
    ASSERT_EQ(start(order(), kT0 + 10000), RecordingSession::StartResult::Started);
    session.screenClear(kT0 + 10000);
    session.tick(kT0 + 16000);
    session.tick(kT0 + 17000);
    EXPECT_EQ(session.state(), State::Draining);
    deliverThreadEnd();
    EXPECT_EQ(session.state(), State::Idle);
    EXPECT_TRUE(log.outcome.has_value());
}

TEST_F(SessionTest, ACancelDuringTheGraceThrowsTheClipAwayAtOnce) {
    reach(State::Draining);
    deliverThreadEnd();
    EXPECT_EQ(session.state(), State::Draining); // the clip waits for the grace
    session.cancel();
    EXPECT_EQ(session.state(), State::Idle);
    ASSERT_TRUE(log.outcome.has_value());
    EXPECT_EQ(log.outcome->kind, Kind::Nothing);
    EXPECT_TRUE(fs::is_empty("movies"));
}

TEST_F(SessionTest, PausesAreLeftOutOfTheLengthAndTheTimeStandsStill) {
    ASSERT_EQ(start(order()), RecordingSession::StartResult::Started);
    session.screenClear(kT0);
    session.togglePause(kT0 + 1000);
    const size_t progressAtPause = log.ticks.size();
    session.tick(kT0 + 8000); // longer than the length, all of it paused
    EXPECT_EQ(session.state(), State::Paused);
    EXPECT_EQ(log.ticks.size(), progressAtPause);
    EXPECT_EQ(session.recordedMs(kT0 + 8000), 1000u);
    session.togglePause(kT0 + 8000);
    EXPECT_EQ(session.state(), State::Recording);
    EXPECT_EQ(log.ticks.back().recordedMs, 1000u); // the label is shown again at once
    session.tick(kT0 + 12800);
    EXPECT_EQ(session.state(), State::Recording);
    session.tick(kT0 + 13000);
    EXPECT_EQ(session.state(), State::Draining);
    EXPECT_EQ(finish().reason, Reason::LengthRanOut);
}

TEST_F(SessionTest, AClipThatCannotBeOpenedEndsAtTheNextTickWithNothingKept) {
    RecordingOrder o = order();
    o.clipPath = "no-such-folder/x.clip";
    ASSERT_EQ(start(o), RecordingSession::StartResult::Started);
    session.screenClear(kT0);
    while (session.store()->writeFailed.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    session.tick(kT0 + 200);
    EXPECT_EQ(session.state(), State::Draining);
    const RecordingOutcome outcome = finish();
    EXPECT_EQ(outcome.kind, Kind::Fault);
    EXPECT_EQ(outcome.reason, Reason::WriteFailed);
    EXPECT_TRUE(outcome.clipPath.empty());
    EXPECT_EQ(outcome.faultText.chinese(),
              "录像文件夹 /data/movies 不存在，这次录像没有保存下来。");
}

TEST_F(SessionTest, AFullDiskKeepsTheFramesWrittenBeforeAndSaysHowFarTheClipGoes) {
    script.allowed = 1;
    ASSERT_EQ(start(order()), RecordingSession::StartResult::Started);
    session.screenClear(kT0);
    waitForFrames(1);
    const std::string clipPath = session.store()->clipPath;
    {
        testing::FileSizeLimit full(fs::file_size(clipPath));
        script.allowed = INT_MAX;
        while (session.store()->writeFailed.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    session.tick(kT0 + 200);
    const RecordingOutcome outcome = finish();
    EXPECT_EQ(outcome.kind, Kind::Fault);
    EXPECT_EQ(outcome.clipPath, clipPath);
    EXPECT_EQ(outcome.framesWritten, 1);
    EXPECT_EQ(outcome.faultText.chinese(),
              "录像文件超过了系统允许的大小，录像已保存到第1秒，之后的画面没有保存。");
    ClipFile clip;
    ASSERT_TRUE(LoadClip(clipPath, clip));
    EXPECT_EQ(clip.frames.size(), 1u);
}

TEST_F(SessionTest, AStartWhileTheLastRecordingIsHandedOverIsIgnored) {
    log.onEnded = [this] {
        EXPECT_EQ(session.state(), State::Draining);
        EXPECT_EQ(start(order(), kT0 + 2000), RecordingSession::StartResult::Ignored);
    };
    reach(State::Recording);
    EXPECT_EQ(finish().kind, Kind::Clip);
    EXPECT_EQ(std::distance(fs::directory_iterator("movies"), fs::directory_iterator()), 1);
}

TEST_F(SessionTest, AFailedStartLeavesNothingAndTheNextStartRecords) {
    session.setThreadStarter([](std::unique_ptr<CaptureJob>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    EXPECT_EQ(start(order()), RecordingSession::StartResult::ThreadNotStarted);
    EXPECT_EQ(session.state(), State::Idle);
    EXPECT_TRUE(fs::is_empty("movies")); // the clip that reserved the name is gone
    EXPECT_TRUE(log.states.empty());

    fs::remove("movies");
    testing::WriteFile("movies", "a file where the folder goes");
    session.setThreadStarter(
        [](std::unique_ptr<CaptureJob> job) { return std::thread(CaptureThread, std::move(job)); });
    EXPECT_EQ(start(order()), RecordingSession::StartResult::ClipNotCreated);
    EXPECT_EQ(session.startError(), ENOTDIR);
    EXPECT_EQ(session.state(), State::Idle);

    fs::remove("movies");
    fs::create_directories("movies");
    EXPECT_EQ(start(order()), RecordingSession::StartResult::Started);
    EXPECT_EQ(finish().kind, Kind::Clip);
}

// The capture thread opens a source its maker left closed (the X display's), with the order's
// rate and pointer as they were at the start, and never opens one again that was opened.
TEST_F(SessionTest, TheThreadOpensAClosedSourceWithTheOrderOfTheStart) {
    RecordingOrder o = order();
    o.fps = 5;
    o.pointer = true;
    ASSERT_EQ(start(o), RecordingSession::StartResult::Started);
    o.pointer = false; // as the settings dialog changes it during the recording
    session.screenClear(kT0);
    waitForFrames(1);
    EXPECT_EQ(script.opens.load(), 1);
    EXPECT_EQ(script.openedFps.load(), 5);
    EXPECT_TRUE(script.openedPointer.load());
    EXPECT_TRUE(session.order().pointer);
    finish();

    o.sourceOpened = true;
    ASSERT_EQ(start(o, kT0 + 10000), RecordingSession::StartResult::Started);
    session.screenClear(kT0 + 10000);
    waitForFrames(1);
    EXPECT_EQ(script.opens.load(), 1);
    EXPECT_EQ(finish().kind, Kind::Clip);
}

TEST_F(SessionTest, AStreamThatEndsEndsTheRecordingWithItsFrames) {
    ASSERT_EQ(start(order()), RecordingSession::StartResult::Started);
    session.screenClear(kT0);
    waitForFrames(1);
    script.end = true;
    deliverThreadEnd();
    EXPECT_EQ(session.state(), State::Idle);
    ASSERT_TRUE(log.outcome.has_value());
    EXPECT_EQ(log.outcome->kind, Kind::Clip);
    EXPECT_EQ(log.outcome->reason, Reason::SourceEnded);
}

TEST_F(SessionTest, WithoutASourceTheClipIsMadeAndNoFrameTaken) {
    ASSERT_EQ(session.start(order(), nullptr, kT0), RecordingSession::StartResult::Started);
    session.screenClear(kT0);
    const RecordingOutcome outcome = finish();
    EXPECT_EQ(outcome.kind, Kind::Clip);
    EXPECT_EQ(outcome.framesCaptured, 0);
    EXPECT_TRUE(fs::exists(outcome.clipPath));
}

TEST_F(SessionTest, AStopBeforeTheThreadsFirstStepIsNotLostAndTheEndOfTheProgramJoins) {
    {
        EventLog quiet;
        RecordingSession running{quiet};
        ASSERT_EQ(running.start(order(), std::make_unique<ScriptedSource>(script, kRegion), kT0),
                  RecordingSession::StartResult::Started);
        running.screenClear(kT0);
        running.stop();
        quiet.waitForThreadEnd();
        running.captureEnded();
        EXPECT_EQ(running.state(), State::Idle);
    }
    {
        EventLog quiet;
        RecordingSession leftRunning{quiet};
        ASSERT_EQ(
            leftRunning.start(order(), std::make_unique<ScriptedSource>(script, kRegion), kT0 + 1),
            RecordingSession::StartResult::Started);
        leftRunning.screenClear(kT0 + 1);
    } // destroyed while recording: the threads are stopped and joined
    EXPECT_GE(std::distance(fs::directory_iterator("movies"), fs::directory_iterator()), 1);
}

} // namespace
} // namespace vp
