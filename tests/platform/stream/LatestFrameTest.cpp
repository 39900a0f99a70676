// Sample and hold between a screen-cast stream and the capture ticks, on a manual clock.
#include "platform/stream/LatestFrame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vp {
namespace {

// One scripted run: the stream publishes one-byte pictures (or ends) at given milliseconds while
// the capture side takes a picture every `intervalMs` from 0 on. The clock only moves when the
// script says so, so the result does not depend on the machine.
struct Event {
    uint64_t atMs;
    char picture; // 0: the stream ends here
};

std::string run(const std::vector<Event>& events, uint64_t intervalMs, int ticks) {
    LatestFrame slot;
    std::string taken;
    size_t next = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        const uint64_t now = uint64_t(tick) * intervalMs;
        for (; next < events.size() && events[next].atMs <= now; ++next) {
            if (events[next].picture == 0) {
                slot.end("stopped");
            } else {
                std::vector<uint8_t> pixels{uint8_t(events[next].picture)};
                slot.publish(pixels, 1, 1, 1280, 720);
            }
        }
        std::vector<uint8_t> out;
        switch (slot.take(out)) {
        case LatestFrame::Take::Frame:
            taken += char(out.at(0));
            break;
        case LatestFrame::Take::NotYet:
            taken += '-';
            break;
        case LatestFrame::Take::Ended:
            taken += '|';
            break;
        }
    }
    return taken;
}

TEST(LatestFrame, HoldsTheNewestPictureForEveryTick) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::string want; // one character per 125 ms tick
    };
    const Case cases[] = {
        {"a still screen repeats its one picture", {{30, 'A'}}, "-AAAAAAA"},
        {"the newest of several between ticks wins",
         {{30, 'A'}, {400, 'B'}, {410, 'C'}},
         "-AAACCCC"},
        {"a picture exactly at a tick is taken then", {{0, 'A'}, {250, 'B'}}, "AABBBBBB"},
        {"a stream that ends ends the recording", {{30, 'A'}, {560, 0}, {600, 'B'}}, "-AAAA|||"},
        {"no picture at all", {}, "--------"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.events, 125, 8), c.want) << c.what;
}

TEST(LatestFrame, HandsTheOldBufferBackAndReportsTheScreen) {
    LatestFrame slot;
    std::vector<uint8_t> first(8, 1), second(8, 2);
    slot.publish(first, 1, 2, 1920, 1080);
    EXPECT_TRUE(first.empty()); // the slot had nothing to give back yet
    slot.publish(second, 1, 2, 1920, 1080);
    EXPECT_EQ(second, std::vector<uint8_t>(8, 1)); // the first picture's memory, to reuse
    std::vector<uint8_t> out;
    ASSERT_EQ(slot.take(out), LatestFrame::Take::Frame);
    EXPECT_EQ(out, std::vector<uint8_t>(8, 2));
    EXPECT_EQ(slot.screenWidth(), 1920);
    EXPECT_EQ(slot.screenHeight(), 1080);
    EXPECT_EQ(slot.published(), 2u);
    slot.end("the shared screen changed size");
    slot.end("later reason");
    EXPECT_EQ(slot.endReason(), "the shared screen changed size");
    slot.publish(second, 1, 2, 1920, 1080); // after the end: dropped
    EXPECT_EQ(slot.published(), 2u);
}

TEST(LatestFrame, WaitForFirstReturnsWithThePictureFromAnotherThread) {
    LatestFrame slot;
    std::thread stream([&] {
        std::vector<uint8_t> pixels(4, 7);
        slot.publish(pixels, 1, 1, 1, 1);
    });
    // Generous: the wait returns as soon as the picture is there.
    EXPECT_TRUE(slot.waitForFirst(std::chrono::seconds(30)));
    stream.join();

    LatestFrame ended;
    ended.end("the desktop closed the stream");
    EXPECT_FALSE(ended.waitForFirst(std::chrono::seconds(30))); // at once, not after 30 s
    LatestFrame silent;
    EXPECT_FALSE(silent.waitForFirst(std::chrono::milliseconds(1)));
}

} // namespace
} // namespace vp
