/*
 * Pins down when and where calls posted to a ClockTickPoster run: on the interface thread, in
 * posting order, at the next step of the harness clock. The calls note themselves in local
 * variables held by reference, so a test can tell after each step which of them have run.
 */
#include "library/ui/ClockTickPoster.h"
#include "tests/support/WindowHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace vp {
namespace {

using testing::WindowHarness;

TEST(ClockTickPoster, CallsFromAnyThreadRunOnTheInterfaceThreadInOrderAtTheClocksNextTick) {
    WindowHarness harness;
    ClockTickPoster poster;
    const std::thread::id interfaceThread = std::this_thread::get_id();
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    auto call = [&](int n) {
        return [&, n] {
            ran.push_back(n);
            threads.push_back(std::this_thread::get_id());
        };
    };
    std::thread([&] {
        for (int n = 1; n <= 3; ++n)
            poster.post(call(n));
    }).join();
    poster.post(call(4));

    WindowHarness::processEvents();
    EXPECT_TRUE(ran.empty()) << "nothing runs while the clock stands still";
    harness.advance(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    for (const std::thread::id& thread : threads)
        EXPECT_EQ(thread, interfaceThread);

    // A call posted while the others run waits for the next tick.
    poster.post([&] { poster.post(call(6)); });
    // Call 5 is posted before the tick, call 6 during it, from inside the outer call. So the first
    // advance runs 5 and the second runs 6, though 6 stands earlier in the source.
    poster.post(call(5));
    WindowHarness::processEvents();
    harness.advance(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5}));
    WindowHarness::processEvents();
    harness.advance(1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(ClockTickPoster, ACallOnItsWayWhenThePosterGoesIsDropped) {
    WindowHarness harness;
    bool ran = false;
    {
        ClockTickPoster poster;
        poster.post([&] { ran = true; });
    }
    WindowHarness::processEvents();
    harness.advance(10);
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace vp
