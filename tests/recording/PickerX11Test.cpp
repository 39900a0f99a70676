// The region picker on a real X display scaled by 1.5: the frozen picture is shown one to one on
// the X pixels, the tracker's outline lands on whole X pixels, and a rectangle picked with XTest
// input is exactly the X pixels that the screen grabber then records.
#include "platform/ScreenPixels.h"
#include "platform/x11/ScreenGrabber.h"
#include "recording/ui/CCapScreenEdit.h"
#include "recording/ui/CCatchScreenDlg.h"
#include "tests/recording/XWindows.h"
#include "tests/support/WaitForEvents.h"
#include "tests/support/X11Desktop.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>

namespace vp {
namespace {

constexpr uint32_t kBackground = 0x203040, kTarget = 0xC03060, kBlue = 0x0000FF;
constexpr uint32_t kTrackerColour = 0x0A6482;

// The pointer of the display, moved and pressed through XTest in X pixels.
class Pointer {
public:
    explicit Pointer(testing::XWindows& x) : m_x(x) {}
    void moveTo(int x, int y) {
        xcb_test_fake_input(m_x.connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_x.root(),
                            int16_t(x), int16_t(y), 0);
        m_x.sync();
    }
    void press() {
        button(XCB_BUTTON_PRESS);
        m_x.sync();
    }
    void release() {
        button(XCB_BUTTON_RELEASE);
        m_x.sync();
    }
    // Two clicks in one batch, so that a loaded machine cannot stretch them apart beyond the
    // double-click time.
    void doubleClick() {
        for (int i = 0; i < 2; ++i) {
            button(XCB_BUTTON_PRESS);
            button(XCB_BUTTON_RELEASE);
        }
        m_x.sync();
    }

private:
    void button(uint8_t type) {
        xcb_test_fake_input(m_x.connection(), type, 1, XCB_CURRENT_TIME, m_x.root(), 0, 0, 0);
    }
    testing::XWindows& m_x;
};

// Puts a window at the bottom of the stack, so that a window manager's stacking of the picker
// cannot leave these unmanaged windows above it.
void lowerToBottom(testing::XWindows& x, xcb_window_t window) {
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(x.connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    x.sync();
}

// Runs the event loop until `condition` holds or ten seconds have passed.
bool waitFor(const std::function<bool()>& condition) {
    return testing::WaitForEvents(condition, std::chrono::seconds(10));
}

// 0xRRGGBB of pixel (x, y) of a grab of width `width`, bottom row first.
uint32_t pixelOf(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
    const uint8_t* p = &pixels[(size_t(height - 1 - y) * width + x) * 4];
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Every pixel of the screen rectangle `r` of the grab has `rgb`.
bool allOf(ScreenGrabber& grabber, const Rect& r, uint32_t rgb) {
    std::vector<uint8_t> pixels;
    if (!grabber.grab(r.left, r.top, r.right, r.bottom, pixels)) {
        return false;
    }
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            if (pixelOf(pixels, r.width(), r.height(), x, y) != rgb)
                return false;
    return true;
}

TEST(PickerOnScaledDisplay, PicksExactlyTheXPixelsInsideTheSelection) {
    ASSERT_DOUBLE_EQ(PrimaryScreenPixelRatio(), 1.5);
    testing::XWindows x;
    ASSERT_TRUE(x.ok());
    ScreenGrabber grabber;
    ASSERT_TRUE(grabber.open());
    const Rect screen = PrimaryScreenPixels();
    ASSERT_EQ(screen.width(), grabber.screenWidth());

    // Odd X pixels, between two logical pixels: (301, 203) to (701, 504).
    const Rect target{301, 203, 701, 504};
    const xcb_window_t background = x.add(0, 0, screen.width(), screen.height(), kBackground);
    const xcb_window_t window =
        x.add(target.left, target.top, target.width(), target.height(), kTarget);
    const xcb_window_t blue = x.add(901, 601, 7, 7, kBlue);
    for (xcb_window_t w : {blue, window, background})
        lowerToBottom(x, w);
    ASSERT_TRUE(waitFor([&] { return allOf(grabber, target, kTarget); }));

    CCatchScreenDlg picker(testing::X11Desktop());
    const QImage& frozen = picker.frozenScreen();
    ASSERT_EQ(frozen.size(), QSize(screen.width(), screen.height()));
    EXPECT_EQ(frozen.pixel(301, 203) & 0xFFFFFF, kTarget);
    EXPECT_EQ(frozen.pixel(300, 203) & 0xFFFFFF, kBackground);

    picker.create();
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));

    // Shown one to one: the screen is the frozen picture again, but for the text box.
    const QRect boxLogical(picker.textBox()->mapToGlobal(QPoint(0, 0)), picker.textBox()->size());
    const Rect box = DevicePixelsOf(boxLogical);
    const auto showsFrozen = [&] {
        std::vector<uint8_t> pixels;
        if (!grabber.grab(0, 0, screen.width(), screen.height(), pixels))
            return false;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (!box.contains({x, y}) && pixelOf(pixels, screen.width(), screen.height(), x,
                                                     y) != (frozen.pixel(x, y) & 0xFFFFFF))
                    return false;
        return true;
    };
    // The picture is frozen: what happens on the screen beneath does not show through.
    x.recolour(window, kBlue);
    EXPECT_TRUE(waitFor(showsFrozen));

    const auto rectIs = [&](const Rect& r) -> ::testing::AssertionResult {
        if (waitFor([&] { return picker.tracker().rect() == r; }))
            return ::testing::AssertionSuccess();
        const Rect t = picker.tracker().rect();
        return ::testing::AssertionFailure() << "the tracker holds " << t.left << "," << t.top
                                             << "," << t.right << "," << t.bottom;
    };
    Pointer pointer(x);
    // The colour under the pointer, read from the frozen picture. A window manager may still be
    // busy with the new window and drop the first moves: move between two blue pixels until
    // the picker has seen one.
    int step = 0;
    EXPECT_TRUE(waitFor([&] {
        pointer.moveTo(903 + step % 2, 603);
        ++step;
        return picker.textBox()->toPlainText().contains(QStringLiteral("RGB (0,0,255)"));
    }));

    // Drawn from four pixels up and left of the corner (drawing starts four pixels in), each step
    // taken once the picker has seen the one before, as a hand would.
    pointer.moveTo(target.left - 4, target.top - 4);
    pointer.press();
    ASSERT_TRUE(rectIs({297, 199, 301, 203}));
    pointer.moveTo(500, 400);
    ASSERT_TRUE(rectIs({301, 203, 500, 400}));
    pointer.moveTo(target.right, target.bottom);
    ASSERT_TRUE(rectIs(target));
    pointer.release();
    ASSERT_TRUE(waitFor([&] { return !picker.isDrawing(); }));
    EXPECT_EQ(picker.tracker().rect(), target);

    // The outline lies on whole X pixels just outside; the inside keeps the frozen colour.
    EXPECT_TRUE(waitFor([&] {
        return allOf(grabber, {300, 210, 301, 490}, kTrackerColour) &&
               allOf(grabber, {701, 210, 702, 490}, kTrackerColour) &&
               allOf(grabber, {310, 202, 690, 203}, kTrackerColour) &&
               allOf(grabber, {310, 504, 690, 505}, kTrackerColour) &&
               allOf(grabber, {301, 210, 701, 490}, kTarget);
    }));

    // Clicked again now and then, in case a window manager busy with focus held a click back.
    pointer.moveTo(500, 350);
    auto clicked = std::chrono::steady_clock::time_point();
    ASSERT_TRUE(waitFor([&] {
        if (std::chrono::steady_clock::now() - clicked > std::chrono::seconds(2)) {
            pointer.doubleClick();
            clicked = std::chrono::steady_clock::now();
        }
        return picker.done;
    }));
    EXPECT_EQ(picker.resultRect, target);

    // With the picker gone, the grabber records the picked rectangle: the window, all of it.
    x.recolour(window, kTarget);
    EXPECT_TRUE(waitFor([&] { return allOf(grabber, picker.resultRect, kTarget); }));
    const Rect r = picker.resultRect;
    EXPECT_TRUE(allOf(grabber, {r.left - 1, r.top - 1, r.right + 1, r.top}, kBackground));
    EXPECT_TRUE(allOf(grabber, {r.left - 1, r.bottom, r.right + 1, r.bottom + 1}, kBackground));
    EXPECT_TRUE(allOf(grabber, {r.left - 1, r.top, r.left, r.bottom}, kBackground));
    EXPECT_TRUE(allOf(grabber, {r.right, r.top, r.right + 1, r.bottom}, kBackground));

    x.remove(blue);
    x.remove(window);
    x.remove(background);
}

} // namespace
} // namespace vp

// On the X display, scaled as a desktop at 144 dots per inch is. QT_SCALE_FACTOR=1 with Xft.dpi 144
// in the display's resources scales the same way through the screen's own ratio.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // listing the cases at build time needs no display
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QT_SCALE_FACTOR", "1.5", 0);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
