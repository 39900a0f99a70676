// Desktop rectangles in a monitor's stream pixels.
#include "platform/stream/StreamGeometry.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

// Runs a table of desktop rectangles through DesktopToStreamPixels and compares each result with
// edges worked out by hand. No row states its scale as a number the code reads: it follows from
// the stream's pixel size over the monitor's desktop size, so 1920 over 1280 gives 1.5. The rows
// share no state and can stand in any order.
TEST(DesktopToStreamPixels, ScalesByTheMonitorWidensOutwardAndClamps) {
    struct Case {
        const char* what;
        Rect monitor;
        int pixelW, pixelH;
        // desktop shares the monitor's coordinate space, while want counts stream pixels from that
        // monitor's own top-left corner.
        Rect desktop, want;
    };
    // Offset comes off before scaling: with the monitor at -960 and scale 2, left edge -900
    // becomes (-900 + 960) * 2 = 120.
    const Case cases[] = {
        {"scale 1", {0, 0, 1280, 720}, 1280, 720, {100, 100, 300, 250}, {100, 100, 300, 250}},
        {"scale 2", {0, 0, 960, 540}, 1920, 1080, {10, 20, 110, 70}, {20, 40, 220, 140}},
        // 7 * 1.5 = 10.5 and 13 * 1.5 = 19.5: every pixel the rectangle touches is kept.
        {"scale 1.5, half pixels", {0, 0, 1280, 720}, 1920, 1080, {7, 7, 13, 13}, {10, 10, 20, 20}},
        {"scale 1.5, whole pixels", {0, 0, 1280, 720}, 1920, 1080, {2, 4, 10, 8}, {3, 6, 15, 12}},
        {"monitor right of another",
         {1920, 0, 3200, 720},
         1280,
         720,
         {2000, 100, 2100, 200},
         {80, 100, 180, 200}},
        {"monitor left of the origin, scale 2",
         {-960, 0, 0, 540},
         1920,
         1080,
         {-900, 10, -800, 60},
         {120, 20, 320, 120}},
        {"clamped to the monitor",
         {0, 0, 1280, 720},
         1280,
         720,
         {1200, 600, 1400, 800},
         {1200, 600, 1280, 720}},
        {"clamped on a neighbour's side",
         {1920, 0, 3200, 720},
         1280,
         720,
         {1800, -50, 2000, 50},
         {0, 0, 80, 50}},
        {"wholly on another monitor", {1920, 0, 3200, 720}, 1280, 720, {0, 0, 500, 500}, {}},
        {"placement unknown", {}, 1280, 720, {0, 0, 10, 10}, {}},
        {"empty rectangle", {0, 0, 1280, 720}, 1280, 720, {50, 50, 50, 80}, {}},
    };
    for (const Case& c : cases) {
        const Rect got = DesktopToStreamPixels(c.desktop, {c.monitor, c.pixelW, c.pixelH});
        // A mismatch doesn't stop the loop, so what tells which row failed.
        EXPECT_EQ(got, c.want) << c.what << ": got " << got.left << "," << got.top << ","
                               << got.right << "," << got.bottom;
    }
}

} // namespace
} // namespace vp
