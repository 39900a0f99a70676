/*
 * Tests timers against a clock that moves only when told to, so that due times can be checked to
 * the millisecond without waiting. Advancing the clock runs the due handlers one after another,
 * each seeing its own due time as the current time. Window timers and ClockTimer use whichever
 * clock is installed for the process; a scoped object puts the manual one in place, and one test
 * runs on the real clock instead.
 */
#include "platform/fake/ManualClock.h"
#include "platform/ClockTimer.h"
#include "platform/Window.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vp {
namespace {

// Logs each tick as name, id and time, so "a1@1050" is timer 1 of a at 1050. The log is shared
// between recorders to show their order.
struct Recorder : TimerTarget {
    Recorder(std::string name, ManualClock* clock, std::vector<std::string>* log)
        : name(std::move(name)), clock(clock), log(log) {}
    std::string name;
    ManualClock* clock = nullptr;
    std::vector<std::string>* log = nullptr;
    // Runs after the tick is logged, so the entry is there whatever the handler then does to the
    // timers.
    std::function<void(int)> extra;
    void onTimer(int id) override {
        log->push_back(name + std::to_string(id) + "@" + std::to_string(clock->nowMs()));
        if (extra) {
            extra(id);
        }
    }
};

TEST(ManualClock, FiresDueTimersInOrderAtTheirDueTimes) {
    ManualClock clock(1000);
    std::vector<std::string> log;
    Recorder a("a", &clock, &log);
    Recorder b("b", &clock, &log);
    clock.startTimer(a, 1, 50);
    clock.startTimer(b, 7, 100);
    // To 1049, one millisecond short of the first due time.
    clock.advance(49);
    EXPECT_TRUE(log.empty());
    clock.advance(71); // to 1120
    // The times are the due times, not the 1120 at which the advance ends. At 1100 both timers are
    // due, and a comes first.
    EXPECT_EQ(log, (std::vector<std::string>{"a1@1050", "a1@1100", "b7@1100"}));
    EXPECT_EQ(clock.nowMs(), 1120u);
}

TEST(ManualClock, RestartStopAndChangesMadeByHandlers) {
    ManualClock clock(0);
    std::vector<std::string> log;
    Recorder a("a", &clock, &log);
    clock.startTimer(a, 300, 50);
    clock.advance(30);
    clock.startTimer(a, 300, 50); // restarting moves the due time
    // To 70: past the first due time of 50, but short of the 80 that the restart at 30 gives.
    clock.advance(40);
    EXPECT_TRUE(log.empty());
    // A handler that stops its own timer and starts another one: the new one counts at once.
    a.extra = [&](int id) {
        if (id == 300) {
            clock.stopTimer(a, 300);
            clock.startTimer(a, 5, 10);
        }
    };
    clock.advance(100); // 300 fires at 80, then 5 at 90, 100, ... 170
    // One tick of timer 300 and nine of timer 5, the last at exactly 170.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log.front(), "a300@80");
    EXPECT_EQ(log[1], "a5@90");
    EXPECT_FALSE(clock.isTimerRunning(a, 300));
    clock.stopTimers(a);
    EXPECT_EQ(clock.runningTimers(), 0u);
}

TEST(ManualClock, WindowTimersRunOnTheInstalledClockAndStopWithTheWindow) {
    ScopedManualClock scoped(500);
    EXPECT_EQ(tickCountMs(), 500u);
    struct Ticker : Window {
        int ticks = 0;
        // A tick with a wrong id adds 100, so it cannot pass for one of the expected ticks.
        void onTimer(int id) override { ticks += id == 9 ? 1 : 100; }
    };
    auto* ticker = new Ticker;
    ticker->setTimer(9, 200);
    EXPECT_TRUE(ticker->isTimerRunning(9));
    scoped.clock().advance(1000);
    // Due at 700, 900, 1100, 1300 and 1500; the one that falls on the end of the advance counts.
    EXPECT_EQ(ticker->ticks, 5);
    ticker->killTimer(9);
    scoped.clock().advance(1000);
    EXPECT_EQ(ticker->ticks, 5);
    ticker->setTimer(9, 200);
    delete ticker;
    EXPECT_EQ(scoped.clock().runningTimers(), 0u);
    scoped.clock().advance(1000); // nothing left to call
}

TEST(SystemClock, WindowTimersFireAndMayStopThemselves) {
    // No manual clock here: the process clock is the real one.
    struct OneShot : Window {
        int ticks = 0;
        void onTimer(int id) override {
            ++ticks;
            killTimer(id); // stopping a timer from its own tick must be safe
        }
    };
    OneShot window;
    const uint64_t start = tickCountMs();
    window.setTimer(7, 20);
    EXPECT_TRUE(window.isTimerRunning(7));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.ticks > 0; }, 5000));
    EXPECT_GE(tickCountMs() - start, 20u);
    // Three periods of 20 ms, long enough for a timer that was still running to tick again.
    QTest::qWait(60);
    EXPECT_EQ(window.ticks, 1);
    EXPECT_FALSE(window.isTimerRunning(7));
}

TEST(ClockTimer, PeriodicOnceRestartAndDestructionOnTheManualClock) {
    ScopedManualClock manual(0);
    ManualClock& clock = manual.clock();
    std::vector<uint64_t> blinks;
    std::vector<uint64_t> onces;
    ClockTimer blink([&] { blinks.push_back(clock.nowMs()); });
    ClockTimer once([&] { onces.push_back(clock.nowMs()); });
    blink.start(100);
    once.startOnce(150);
    EXPECT_TRUE(blink.isRunning() && once.isRunning());
    clock.advance(350);
    EXPECT_EQ(blinks, (std::vector<uint64_t>{100, 200, 300}));
    EXPECT_EQ(onces, (std::vector<uint64_t>{150}));
    EXPECT_FALSE(once.isRunning());
    // Started at 350, so the ticks come at 390 and 430; the next, at 470, lies beyond the advance
    // to 440.
    blink.start(40); // a new period from now, replacing the old one
    clock.advance(90);
    EXPECT_EQ(blinks, (std::vector<uint64_t>{100, 200, 300, 390, 430}));
    blink.stop();
    clock.advance(100);
    EXPECT_EQ(blinks.size(), 5u);
    {
        // Writes into onces, whose size of 1 afterwards shows that it never ran.
        ClockTimer doomed([&] { onces.push_back(0); });
        doomed.start(10);
    }
    clock.advance(100); // a destroyed timer never fires
    EXPECT_EQ(onces.size(), 1u);
    EXPECT_EQ(clock.runningTimers(), 0u);
}

} // namespace
} // namespace vp
