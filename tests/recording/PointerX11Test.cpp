// The pointer in a recording, on an X server of the test's own (the pointer it moves and the
// cursor it sets on the root window meet no other test): a cursor of known colours and hot spot
// is moved there with XTest, and a recording's frame shows it exactly there when asked to, and
// not otherwise; a cursor changed during the recording shows in the frames after the change.
#include "gifmaking/ClipFile.h"
#include "platform/x11/X11CaptureSource.h"
#include "recording/RecordingRun.h"
#include "tests/recording/XWindows.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/TempDir.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

namespace vp {
namespace {

using testing::TempDir;
using testing::XWindows;

// The cursor: 6 x 4 pixels, red on its left half and blue on its right, hot spot at (2, 1).
constexpr int kCursorWidth = 6, kCursorHeight = 4, kHotX = 2, kHotY = 1;
// The recorded region, and the pointer's place inside it (the hot spot's pixel).
constexpr int kLeft = 100, kTop = 50, kRight = 300, kBottom = 200;
constexpr int kPointerX = 150, kPointerY = 90;

// 15-bit colours as the clip keeps them, 0xRRGGBB.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

uint32_t pixelAt(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
    const uint8_t* p = pixels.data() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A one-bit pixmap: ones on columns [0, onesWidth), zeros elsewhere.
xcb_pixmap_t bitmap(xcb_connection_t* c, xcb_window_t root, int onesWidth) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, root, kCursorWidth, kCursorHeight);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    uint32_t value = 0;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &value);
    const xcb_rectangle_t all{0, 0, kCursorWidth, kCursorHeight};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    value = 1;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &value);
    const xcb_rectangle_t ones{0, 0, uint16_t(onesWidth), kCursorHeight};
    if (onesWidth > 0)
        xcb_poly_fill_rectangle(c, pixmap, gc, 1, &ones);
    xcb_free_gc(c, gc);
    return pixmap;
}

class PointerRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(windows.ok()) << "no X display";
        std::filesystem::create_directory("movies");
        // Windows without a cursor of their own show the root window's.
        windows.add(0, 0, 640, 480, 0x00FF00);
        setRootCursor(kCursorWidth / 2);
        xcb_test_fake_input(windows.connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME,
                            windows.root(), kPointerX, kPointerY, 0);
        windows.sync();
    }

    // The root window's cursor: red on columns [0, redWidth), blue on the rest.
    void setRootCursor(int redWidth) {
        xcb_connection_t* c = windows.connection();
        const xcb_pixmap_t source = bitmap(c, windows.root(), redWidth);
        const xcb_pixmap_t mask = bitmap(c, windows.root(), kCursorWidth);
        const xcb_cursor_t cursor = xcb_generate_id(c);
        xcb_create_cursor(c, cursor, source, mask, 0xFFFF, 0, 0, 0, 0, 0xFFFF, kHotX, kHotY);
        xcb_change_window_attributes(c, windows.root(), XCB_CW_CURSOR, &cursor);
        xcb_free_pixmap(c, source);
        xcb_free_pixmap(c, mask);
        xcb_free_cursor(c, cursor);
        windows.sync();
    }

    // One short recording of the region; its first frame as the clip keeps it. With `midway`,
    // that runs once the first frame is taken, and the frame returned is one begun after it.
    std::vector<uint8_t> record(bool pointer, const std::function<void()>& midway = {}) {
        RecordingOrder order;
        order.fps = 12;
        order.region = Rect{kLeft, kTop, kRight, kBottom};
        order.pointer = pointer;
        order.clipPath = pointer ? "movies/with.clip" : "movies/without.clip";
        RecordingRun run;
        EXPECT_EQ(run.start(order, std::make_unique<X11CaptureSource>()),
                  RecordingSession::StartResult::Started);
        const FrameStore& store = run.store();
        const auto waitForFrames = [&](int32_t count) {
            while (store.count.load(std::memory_order_acquire) < count && !run.threadEnded())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        waitForFrames(1);
        size_t wanted = 0;
        if (midway) {
            midway();
            // The frame being copied meanwhile may have begun before; the one after it has not.
            wanted = size_t(store.count.load(std::memory_order_acquire)) + 1;
            waitForFrames(int32_t(wanted) + 1);
        }
        run.finish();
        ClipFile clip;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(LoadClip(store.clipPath, clip));
        EXPECT_GT(clip.frames.size(), wanted);
        if (clip.frames.size() > wanted) {
            EXPECT_EQ(clip.frames[wanted].width, kRight - kLeft); // not scaled: pixels stay put
            EXPECT_TRUE(DecodeFrame(clip, int32_t(wanted), pixels));
        }
        return pixels;
    }

    TempDir dir;
    XWindows windows;
};

TEST_F(PointerRecordingTest, TheFrameShowsThePointerAtItsPlaceOnlyWhenAsked) {
    constexpr int w = kRight - kLeft, h = kBottom - kTop;
    // The cursor's top-left corner in the frame: the pointer's place less the hot spot.
    constexpr int x0 = kPointerX - kLeft - kHotX, y0 = kPointerY - kTop - kHotY;

    const std::vector<uint8_t> with = record(true);
    ASSERT_EQ(with.size(), size_t(w) * h * 4);
    for (int y = y0; y < y0 + kCursorHeight; ++y) {
        for (int x = x0; x < x0 + kCursorWidth; ++x)
            EXPECT_EQ(pixelAt(with, w, h, x, y), x < x0 + kCursorWidth / 2 ? kRed : kBlue)
                << x << "," << y;
        EXPECT_EQ(pixelAt(with, w, h, x0 - 1, y), kGreen) << y;
        EXPECT_EQ(pixelAt(with, w, h, x0 + kCursorWidth, y), kGreen) << y;
    }
    for (int x = x0; x < x0 + kCursorWidth; ++x) {
        EXPECT_EQ(pixelAt(with, w, h, x, y0 - 1), kGreen) << x;
        EXPECT_EQ(pixelAt(with, w, h, x, y0 + kCursorHeight), kGreen) << x;
    }

    const std::vector<uint8_t> without = record(false);
    ASSERT_EQ(without.size(), with.size());
    for (size_t i = 0; i < without.size(); i += 4)
        ASSERT_EQ(pixelAt(without, w, h, int(i / 4) % w, int(i / 4) / w), kGreen) << i / 4;
}

// The grabber keeps the pointer's picture between frames: a new cursor must still replace it.
TEST_F(PointerRecordingTest, ACursorChangedWhileRecordingShowsInTheLaterFrames) {
    constexpr int w = kRight - kLeft, h = kBottom - kTop;
    constexpr int x0 = kPointerX - kLeft - kHotX, y0 = kPointerY - kTop - kHotY;

    const std::vector<uint8_t> later = record(true, [&] { setRootCursor(kCursorWidth); });
    ASSERT_EQ(later.size(), size_t(w) * h * 4);
    for (int y = y0; y < y0 + kCursorHeight; ++y)
        for (int x = x0; x < x0 + kCursorWidth; ++x)
            EXPECT_EQ(pixelAt(later, w, h, x, y), kRed) << x << "," << y;
}

} // namespace
} // namespace vp

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS(); // listing the cases at build time needs no display
    vp::testing::PrivateDisplay display(
        {.size = "640x480", .windowManager = false, .resources = {}});
    if (!display.ok()) {
        std::fprintf(stderr, "The pointer test needs Xvfb: %s\n", display.error().c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
