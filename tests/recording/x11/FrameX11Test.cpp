// The red frame and the toolbar on a bare X server (no window manager): the ring lets clicks
// through except at its corners, a corner drag resizes it down to its minimum with the toolbar
// following, and the toolbar records exactly the inside of the frame.
#include "gifmaking/ClipFile.h"
#include "gifmaking/ThumbnailIndex.h"
#include "platform/ProcessClock.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CCountdownWnd.h"
#include "recording/ui/CRecorderDlg.h"
#include "settings/RecorderSettings.h"
#include "tests/recording/x11/RecorderX11.h"
#include "tests/support/TempDir.h"
#include "tests/support/X11Desktop.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vp {
namespace {

using namespace vp::testing;

class FrameX11 : public ::testing::Test {
protected:
    FrameX11() {
        std::filesystem::create_directories("movies");
        RecorderSettings settings;
        settings.time = 3;
        settings.fps = 5;
        settings.hotkey = {};
        SaveSettings(kSettingsFileName, settings);
        pointer.moveTo(1900, 1000);
        frame.borderLeft = frame.borderTop = frame.borderRight = frame.borderBottom = 4;
        frame.Create();
        frame.SetToolbar(&toolbar);
        toolbar.SetPanel(&panel);
        toolbar.SetWorksLibrary(&library);
        toolbar.desktop = testing::X11Desktop();
        toolbar.create();
    }
    void showFrame(const Rect& pixels) {
        frame.MoveWindowPixels(pixels);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    // A click at the point, moving there first the way a user does.
    void clickAt(int x, int y) {
        pointer.moveTo(x, y);
        pointer.press();
        pointer.release();
    }

    TempDir dir;
    RealPointer pointer;
    CCapWnd frame;
    CRecorderDlg toolbar{frame};
    PanelDouble panel;
    LibraryDouble library;
};

TEST_F(FrameX11, AClickOnTheRingFarFromTheCornersReachesTheWindowBeneath) {
    PressCounter below(QRect(50, 50, 600, 500));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    showFrame(Rect::fromSize(100, 100, 400, 300));

    pointer.moveTo(300, 102); // the top edge, 200 pixels from either corner
    ASSERT_TRUE(waitFor([&] { return frame.transparent == 1; }));
    clickAt(301, 102);
    ASSERT_TRUE(waitFor([&] { return below.presses == 1; }));

    // At a corner the frame takes the mouse back: the click stays with it.
    pointer.moveTo(102, 102);
    ASSERT_TRUE(waitFor([&] { return frame.transparent == 0; }));
    clickAt(102, 103);
    pointer.moveTo(300, 102); // the edge again: through to the window beneath
    ASSERT_TRUE(waitFor([&] { return frame.transparent == 1; }));
    clickAt(301, 102);
    ASSERT_TRUE(waitFor([&] { return below.presses == 2; }));
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 400, 300));
}

TEST_F(FrameX11, WhileRecordingEvenTheCornersLetClicksThrough) {
    PressCounter below(QRect(50, 50, 600, 500));
    below.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
    showFrame(Rect::fromSize(100, 100, 400, 300));
    frame.SetRecording(true);
    clickAt(102, 102);
    clickAt(497, 397);
    ASSERT_TRUE(waitFor([&] { return below.presses == 2; }));
    EXPECT_EQ(frame.transparent, 1);
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 400, 300));
}

TEST_F(FrameX11, ACornerDragResizesDownToTheMinimumAndTheToolbarFollows) {
    showFrame(Rect::fromSize(100, 100, 400, 300));
    toolbar.show();
    pointer.moveTo(497, 397);
    ASSERT_TRUE(waitFor([&] { return frame.transparent == 0; }));
    pointer.moveTo(498, 398);
    pointer.press();
    ASSERT_TRUE(waitFor([&] { return frame.resizingByItself(); }));
    pointer.moveTo(600, 450);
    ASSERT_TRUE(waitFor([&] { return frame.geometry() == QRect(100, 100, 502, 352); }));
    pointer.moveTo(150, 150);
    pointer.release();
    ASSERT_TRUE(waitFor([&] { return frame.geometry() == QRect(100, 100, 280, 160); }));
    EXPECT_TRUE(waitFor([&] { return toolbar.pos() == QPoint(100 + 280 - 300 - 2, 262); }));
    EXPECT_EQ(frame.RecordingRegion(), (Rect{104, 104, 376, 256}));
}

TEST_F(FrameX11, TheToolbarRecordsTheInsideOfTheFrame) {
    // A blue block at the right edge of the inside, just above the toolbar, which sits in the
    // lower right corner of a frame over the whole screen (below it would be off the screen).
    PressCounter blue(QRect(1816, 900, 100, 100));
    blue.setStyleSheet("background: #0000ff");
    blue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blue));
    showFrame(Rect::fromSize(0, 0, 1920, 1080));
    EXPECT_EQ(frame.RecordingRegion(), (Rect{4, 4, 1916, 1076}));
    toolbar.show();

    toolbar.OnOK();
    ASSERT_TRUE(waitFor([&] { return toolbar.RecordedMs() >= 500; }));
    toolbar.OnOK();
    ASSERT_TRUE(waitFor([&] { return toolbar.Idle(); })); // the writer drains the store
    ASSERT_EQ(library.works.size(), 1u);
    EXPECT_EQ(panel.hidden, 1);
    EXPECT_EQ(panel.shown, 1);

    ClipFile clip;
    ASSERT_TRUE(LoadClip(library.works[0], clip));
    ASSERT_GE(clip.frames.size(), 1u);
    EXPECT_EQ(clip.frames[0].width, 480); // 1912 x 1072 scaled into 480 x 320
    EXPECT_EQ(clip.frames[0].height, 269);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeFrame(clip, 0, pixels));
    EXPECT_EQ(pixelAt(pixels, 480, 269, 478, 240), 0x0000FFu);           // the blue block
    EXPECT_NE(pixelAt(pixels, 480, 269, 240, 0) & 0xF80000u, 0xF80000u); // no red ring

    ThumbnailIndex index;
    LoadThumbnails(index);
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(index.entries.begin()->second.width, 200);
}

// The countdown's digits sit over the middle of the region until the first frame, and none of
// them is in the clip: every frame shows the blue window beneath them.
TEST_F(FrameX11, TheCountdownsDigitsAreNotInTheClip) {
    PressCounter blue(QRect(100, 100, 400, 300));
    blue.setStyleSheet("background: #0000ff");
    blue.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&blue));
    showFrame(Rect::fromSize(100, 100, 400, 300));
    toolbar.show();
    toolbar.settings.more.countdown = 1; // the settings offer 3 and 5; one second does as well

    toolbar.OnOK();
    ASSERT_TRUE(toolbar.CountingDown());
    ASSERT_NE(toolbar.countdownWindow(), nullptr);
    ASSERT_TRUE(
        QTest::qWaitForWindowExposed(const_cast<CCountdownWnd*>(toolbar.countdownWindow())));
    ASSERT_TRUE(waitFor([&] { return !toolbar.CountingDown(); }));
    ASSERT_TRUE(waitFor([&] { return toolbar.RecordedMs() >= 600; }));
    toolbar.OnOK();
    ASSERT_TRUE(waitFor([&] { return toolbar.Idle(); })); // the writer drains the store
    ASSERT_EQ(library.works.size(), 1u);

    ClipFile clip;
    ASSERT_TRUE(LoadClip(library.works[0], clip));
    ASSERT_GE(clip.frames.size(), 2u);
    for (int32_t i = 0; i < int32_t(clip.frames.size()); ++i) {
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(DecodeFrame(clip, i, pixels));
        const int32_t width = clip.frames[size_t(i)].width;
        const int32_t height = clip.frames[size_t(i)].height;
        EXPECT_EQ(pixelAt(pixels, width, height, width / 2, height / 2), 0x0000FFu) << i;
        EXPECT_EQ(pixelAt(pixels, width, height, width / 2 + 30, height / 2), 0x0000FFu) << i;
    }
}

} // namespace
} // namespace vp
