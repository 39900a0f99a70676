// The native Wayland picker's arithmetic: the stream's picture fitted into the window, and points
// of the window turned back into the stream's pixels.
#include "recording/StreamView.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

TEST(StreamView, ThePictureIsFittedWholeAndCentredOnTheSpareAxis) {
    struct Case {
        int streamWidth, streamHeight;
        double viewWidth, viewHeight;
        double left, top, scale;
    };
    for (const Case& c : {
             Case{1280, 720, 1280, 720, 0, 0, 1}, // one to one
             Case{1920, 1080, 1274, 687, (1274 - 1920.0 * 687 / 1080) / 2, 0, 687.0 / 1080},
             Case{1280, 720, 640, 720, 0, 180, 0.5}, // a tall window: bands above and below
             Case{640, 360, 1600, 900, 0, 0, 2.5},   // a small stream is enlarged
             Case{800, 600, 2000, 900, 400, 0, 1.5}, // enlarged, bands at the sides
             Case{1280, 720, 0, 500, 0, 0, 1},       // no window yet
             Case{0, 0, 800, 600, 0, 0, 1},          // no picture
         }) {
        const StreamView view =
            FitStreamIntoView(c.streamWidth, c.streamHeight, c.viewWidth, c.viewHeight);
        EXPECT_NEAR(view.scale, c.scale, 1e-9) << c.streamWidth << " in " << c.viewWidth;
        EXPECT_NEAR(view.left, c.left, 1e-6) << c.streamWidth << " in " << c.viewWidth;
        EXPECT_NEAR(view.top, c.top, 1e-6) << c.streamWidth << " in " << c.viewWidth;
    }
}

TEST(StreamView, WindowPointsBecomeTheNearestStreamPixelEdgeWithinThePicture) {
    const StreamView half = FitStreamIntoView(1280, 720, 640, 720);  // scale 0.5, 180 at the top
    const StreamView twice = FitStreamIntoView(640, 360, 1600, 900); // scale 2.5
    const StreamView odd =
        FitStreamIntoView(1920, 1080, 1274, 687); // scale 0.636, 26.33 at the left
    struct Case {
        const StreamView* view;
        double x, y;
        Point stream;
    };
    for (const Case& c : {
             Case{&half, 0, 180, {0, 0}},
             Case{&half, 100, 280, {200, 200}},
             Case{&half, 100.2, 280.3, {200, 201}},  // rounded, not cut
             Case{&half, 639.9, 539.9, {1280, 720}}, // the far corner: the last pixel included
             Case{&half, 300, 100, {600, 0}},        // in the band above: on the top edge
             Case{&half, -20, 700, {0, 720}},        // outside the window: clamped
             Case{&twice, 251, 124, {100, 50}},      // 100.4 and 49.6
             Case{&twice, 1600, 900, {640, 360}},
             Case{&odd, odd.left, 0, {0, 0}},
             Case{&odd, odd.left + 635.7, 343.5, {999, 540}}, // 999.36 and 540.0
             Case{&odd, 10, 10, {0, 16}},                     // left of the picture
             Case{&odd, 1274, 687, {1920, 1080}},
         }) {
        EXPECT_EQ(StreamPointOfView(*c.view, c.x, c.y), c.stream) << c.x << "," << c.y;
    }
}

} // namespace
} // namespace vp
