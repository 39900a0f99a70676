// The frame's X rectangle in the shared monitor's stream pixels, and the platform the windows
// run on.
#include "platform/stream/X11ToStream.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vp {

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

namespace {

using How = StreamRegion::How;

TEST(X11ToStreamPixels, MapsThroughTheSharedMonitorsXScreenAtEveryScale) {
    struct Case {
        const char* what;
        Rect region;
        std::vector<Rect> screens;
        StreamPlacement stream;
        How how;
        Rect want;
    };
    const Rect hd{0, 0, 1280, 720};
    const Case cases[] = {
        {"scale 1", {100, 100, 300, 250}, {hd}, {hd, 1280, 720}, How::Mapped, {100, 100, 300, 250}},
        // XWayland in the compositor's logical units: the stream has more pixels than X.
        {"scale 2, logical X",
         {10, 20, 110, 70},
         {hd},
         {hd, 2560, 1440},
         How::Mapped,
         {20, 40, 220, 140}},
        {"scale 1.5, logical X, whole pixels",
         {2, 4, 10, 8},
         {hd},
         {hd, 1920, 1080},
         How::Mapped,
         {3, 6, 15, 12}},
        // 7 * 1.5 = 10.5: the half pixel at each edge is the frame's as much as the region's.
        {"scale 1.5, logical X, half pixels",
         {7, 7, 13, 13},
         {hd},
         {hd, 1920, 1080},
         How::Mapped,
         {11, 11, 19, 19}},
        {"scale 1.25, logical X, whole pixels",
         {8, 4, 104, 84},
         {hd},
         {hd, 1600, 900},
         How::Mapped,
         {10, 5, 130, 105}},
        // 101 * 1.25 = 126.25 and 203 * 1.25 = 253.75.
        {"scale 1.25, logical X, quarter pixels",
         {101, 101, 203, 203},
         {hd},
         {hd, 1600, 900},
         How::Mapped,
         {127, 127, 253, 253}},
        // XWayland in device pixels (X programs scale themselves): one X pixel, one stream pixel.
        {"scale 2, device X",
         {10, 20, 110, 70},
         {{0, 0, 2560, 1440}},
         {hd, 2560, 1440},
         How::Mapped,
         {10, 20, 110, 70}},
        {"scale 1.25, device X",
         {101, 101, 203, 203},
         {{0, 0, 1600, 900}},
         {hd, 1600, 900},
         How::Mapped,
         {101, 101, 203, 203}},
        // Every X place is logical times the largest scale, 1.5 here.
        {"scale 1.5, device X, monitor on the right",
         {1940, 10, 2040, 110},
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}},
         {{1280, 0, 2560, 720}, 1920, 1080},
         How::Mapped,
         {20, 10, 120, 110}},
        {"scale 2, logical X, monitor on the right",
         {1300, 10, 1400, 110},
         {{0, 0, 1280, 720}, {1280, 0, 2560, 720}},
         {{1280, 0, 2560, 720}, 2560, 1440},
         How::Mapped,
         {40, 20, 240, 220}},
        {"the whole monitor", {}, {hd}, {hd, 1920, 1080}, How::Mapped, {0, 0, 1920, 1080}},
        {"a rectangle across two monitors keeps the shared one's part",
         {1200, 100, 1400, 200},
         {{0, 0, 1280, 720}, {1280, 0, 2560, 720}},
         {{0, 0, 1280, 720}, 1280, 720},
         How::Mapped,
         {1200, 100, 1280, 200}},
        {"the frame on the monitor that is not shared",
         {1300, 10, 1400, 110},
         {{0, 0, 1280, 720}, {1280, 0, 2560, 720}},
         {{0, 0, 1280, 720}, 1280, 720},
         How::OtherMonitor,
         {0, 0, 1280, 720}},
        // Two X screens, neither the monitor in either unit: no way to tell which pixels.
        {"two X screens, none matches",
         {10, 10, 100, 100},
         {{0, 0, 1000, 700}, {1000, 0, 2000, 700}},
         {hd, 1600, 900},
         How::WholeMonitor,
         {0, 0, 1600, 900}},
        // Two monitors of one size at scale 1 and 2 side by side: the logical place of one is
        // the device place of the other.
        {"two X screens match",
         {10, 10, 100, 100},
         {{0, 0, 1280, 720}, {0, 0, 2560, 1440}},
         {hd, 2560, 1440},
         How::WholeMonitor,
         {0, 0, 2560, 1440}},
        // One monitor whose X screen is neither unit (X scaled by 2, the monitor by 1.5): the
        // only screen is still the shared one.
        {"one X screen in other units",
         {100, 100, 300, 300},
         {{0, 0, 2560, 1440}},
         {hd, 1920, 1080},
         How::Mapped,
         {75, 75, 225, 225}},
        {"no stream size", {10, 10, 100, 100}, {hd}, {hd, 0, 0}, How::WholeMonitor, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const StreamRegion got = X11ToStreamPixels(c.region, c.screens, c.stream);
        EXPECT_EQ(got.how, c.how) << c.what;
        EXPECT_EQ(got.pixels, c.want) << c.what;
    }
}

} // namespace
} // namespace vp
