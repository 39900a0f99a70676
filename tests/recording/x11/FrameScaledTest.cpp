// The frame on a scaled desktop (Xft.dpi 144, a device pixel ratio of 1.5): a whole-screen frame
// records every device pixel of the screen's inside, not the smaller logical screen.
#include "gifmaking/ClipFile.h"
#include "platform/ProcessClock.h"
#include "platform/ScreenPixels.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CRecorderDlg.h"
#include "settings/RecorderSettings.h"
#include "tests/recording/XWindows.h"
#include "tests/recording/x11/RecorderX11.h"
#include "tests/support/TempDir.h"
#include "tests/support/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace vp {
namespace {

using namespace vp::testing;

TEST(FrameScaled, AWholeScreenFrameRecordsEveryDevicePixel) {
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 720));
    TempDir dir;
    std::filesystem::create_directories("movies");
    RecorderSettings settings;
    settings.time = 3;
    settings.fps = 5;
    settings.hotkey = {};
    SaveSettings(kSettingsFileName, settings);

    // A blue block at the right edge of the screen's inside, placed in device pixels just above
    // the toolbar, which sits in the lower right corner of a frame over the whole screen.
    XWindows windows;
    ASSERT_TRUE(windows.ok());
    windows.add(1816, 900, 100, 100, 0x0000FF);

    CCapWnd frame;
    frame.borderLeft = frame.borderTop = frame.borderRight = frame.borderBottom = 4;
    frame.Create();
    CRecorderDlg toolbar(frame);
    frame.SetToolbar(&toolbar);
    LibraryDouble library;
    toolbar.SetWorksLibrary(&library);
    toolbar.desktop = testing::X11Desktop();
    toolbar.create();

    frame.MoveWindowPixels(PrimaryScreenPixels());
    EXPECT_EQ(PrimaryScreenPixels(), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(frame.RecordingRegion(), (Rect{4, 4, 1916, 1076}));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    toolbar.show();

    toolbar.OnOK();
    ASSERT_TRUE(waitFor([&] { return toolbar.RecordedMs() >= 500; }));
    toolbar.OnOK();
    ASSERT_TRUE(waitFor([&] { return toolbar.Idle(); })); // the writer drains the store
    ASSERT_EQ(library.works.size(), 1u);
    ClipFile clip;
    ASSERT_TRUE(LoadClip(library.works[0], clip));
    ASSERT_GE(clip.frames.size(), 1u);
    EXPECT_EQ(clip.frames[0].width, 480); // 1912 x 1072 device pixels, scaled
    EXPECT_EQ(clip.frames[0].height, 269);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(DecodeFrame(clip, 0, pixels));
    EXPECT_EQ(pixelAt(pixels, 480, 269, 478, 240), 0x0000FFu);           // the blue block
    EXPECT_NE(pixelAt(pixels, 480, 269, 240, 0) & 0xF80000u, 0xF80000u); // no red ring
}

} // namespace
} // namespace vp
