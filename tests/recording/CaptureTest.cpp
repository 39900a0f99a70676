// The screen grabber and the capture threads on the test display (Xvfb, 1920 x 1080).
#include "gifmaking/ClipFile.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/X11CaptureSource.h"
#include "recording/CaptureThread.h"
#include "recording/FrameWriterThread.h"
#include "recording/RecordingRun.h"
#include "settings/FrameSizeChoices.h"
#include "settings/RecorderSettings.h"
#include "tests/recording/XWindows.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

namespace vp {
namespace {

using testing::TempDir;
using testing::XWindows;

// The pixel at picture coordinates (x, y) of a bottom-up BGRA buffer, as 0xRRGGBB.
uint32_t pixelAt(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
    const uint8_t* p = pixels.data() + (size_t(height - 1 - y) * width + x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

class GrabberTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(windows.ok()) << "no X display";
        std::string error;
        ASSERT_TRUE(grabber.open({}, &error)) << error;
        // Windows of an earlier test process may still be on their way out.
        windows.sync();
    }
    XWindows windows;
    ScreenGrabber grabber;
};

TEST_F(GrabberTest, ReadsKnownColoursBottomRowFirst) {
    EXPECT_TRUE(grabber.usesSharedMemory()); // Xvfb offers MIT-SHM; the fallback is the exception
    windows.add(100, 50, 64, 16, 0xFF8040);  // top half
    windows.add(100, 66, 64, 16, 0x2040C0);  // bottom half
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(grabber.grab(100, 50, 164, 82, pixels));
    ASSERT_EQ(pixels.size(), size_t(64 * 32 * 4));
    // Bottom-up: the buffer's first row is the picture's bottom row.
    EXPECT_EQ(pixels[0], 0xC0);
    EXPECT_EQ(pixels[1], 0x40);
    EXPECT_EQ(pixels[2], 0x20);
    EXPECT_EQ(pixels[3], 0xFF);
    for (int y : {0, 15})
        for (int x : {0, 63})
            EXPECT_EQ(pixelAt(pixels, 64, 32, x, y), 0xFF8040u) << x << "," << y;
    for (int y : {16, 31})
        EXPECT_EQ(pixelAt(pixels, 64, 32, 10, y), 0x2040C0u) << y;
}

TEST_F(GrabberTest, PlainCopiesMatchSharedMemoryOnes) {
    windows.add(0, 0, 40, 30, 0x123456);
    windows.add(40, 0, 40, 30, 0xABCDEF);
    ScreenGrabber plain;
    ASSERT_TRUE(plain.open({}, nullptr, ScreenGrabber::Transfer::Plain));
    EXPECT_FALSE(plain.usesSharedMemory());
    std::vector<uint8_t> shared, copied;
    ASSERT_TRUE(grabber.grab(-4, -2, 90, 40, shared));
    ASSERT_TRUE(plain.grab(-4, -2, 90, 40, copied));
    EXPECT_EQ(pixelAt(copied, 94, 42, 10, 10), 0x123456u);
    EXPECT_EQ(pixelAt(copied, 94, 42, 50, 20), 0xABCDEFu);
    EXPECT_EQ(pixelAt(copied, 94, 42, 0, 0), 0u);
    EXPECT_EQ(shared, copied);
}

TEST_F(GrabberTest, ClampsToTheScreenAndFillsTheOutsideBlack) {
    const int w = grabber.screenWidth(), h = grabber.screenHeight();
    ASSERT_EQ(w, 1920);
    ASSERT_EQ(h, 1080);
    windows.add(0, 0, 20, 20, 0x00FF00);
    windows.add(w - 20, h - 20, 20, 20, 0x0000FF);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(grabber.grab(-10, -5, 20, 20, pixels));
    ASSERT_EQ(pixels.size(), size_t(30 * 25 * 4));
    EXPECT_EQ(pixelAt(pixels, 30, 25, 0, 0), 0u);
    EXPECT_EQ(pixelAt(pixels, 30, 25, 9, 24), 0u); // left of the screen
    EXPECT_EQ(pixelAt(pixels, 30, 25, 29, 4), 0u); // above it
    EXPECT_EQ(pixelAt(pixels, 30, 25, 10, 5), 0x00FF00u);
    EXPECT_EQ(pixelAt(pixels, 30, 25, 29, 24), 0x00FF00u);

    ASSERT_TRUE(grabber.grab(w - 20, h - 20, w + 7, h + 3, pixels));
    ASSERT_EQ(pixels.size(), size_t(27 * 23 * 4));
    EXPECT_EQ(pixelAt(pixels, 27, 23, 19, 19), 0x0000FFu);
    EXPECT_EQ(pixelAt(pixels, 27, 23, 20, 0), 0u);
    EXPECT_EQ(pixelAt(pixels, 27, 23, 0, 20), 0u);

    ASSERT_TRUE(grabber.grab(w + 5, 0, w + 9, 2, pixels)); // wholly outside: black
    EXPECT_EQ(pixelAt(pixels, 4, 2, 3, 1), 0u);
    EXPECT_FALSE(grabber.grab(10, 10, 10, 20, pixels)); // empty
    EXPECT_FALSE(CopyScreenRect(grabber, 30, 20, 10, 40, pixels));
}

TEST(ScreenGrabber, ReportsAMissingDisplay) {
    ScreenGrabber grabber;
    std::string error;
    EXPECT_FALSE(grabber.open(":9999", &error));
    EXPECT_NE(error.find(":9999"), std::string::npos) << error;
    std::vector<uint8_t> pixels;
    EXPECT_FALSE(grabber.grab(0, 0, 10, 10, pixels));
}

// The prepared frame sizes under the default 480 x 320 limits.
TEST(OutputSize, ScalesToTheLimitsAndTruncates) {
    struct Case {
        int32_t w, h, wantW, wantH;
    };
    for (const Case& c :
         {Case{1920, 1080, 480, 270}, Case{600, 900, 213, 320}, Case{300, 200, 300, 200},
          Case{480, 100, 480, 100}, Case{100, 320, 100, 320}, Case{481, 330, 466, 320}}) {
        int32_t w = 0, h = 0;
        OutputSize(c.w, c.h, WriterLimits{480, 320}, w, h);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

// The limits a recording gets from the size row's choice, read from the settings file as the
// toolbar reads them at start.
WriterLimits limitsOfChoice(const char* label) {
    for (const FrameSizeChoice& choice : kFrameSizeChoices) {
        if (std::string_view(choice.label) == label) {
            RecorderSettings settings = ZeroedSettings();
            LoadSettingsText("[main]\nwidthMax=" + std::to_string(choice.widthMax) +
                                 "\nheightMax=" + std::to_string(choice.heightMax) + "\n",
                             settings);
            return WriterLimits{settings.widthMax, settings.heightMax};
        }
    }
    ADD_FAILURE() << "no choice " << label;
    return {};
}

// The frame size each choice gives a region: the whole 1920 x 1080 screen inside the frame's ring
// (1912 x 1072), a tall region, a small one; "自动" keeps the region's own size up to 1920 x 1080.
TEST(OutputSize, TheSizeChoiceAndTheRegionGiveTheFrameSize) {
    struct Case {
        const char* choice;
        int32_t w, h, wantW, wantH;
    };
    for (const Case& c :
         {Case{"320", 1912, 1072, 320, 179}, Case{"480", 1912, 1072, 480, 269},
          Case{"640", 1912, 1072, 640, 358}, Case{"800", 1912, 1072, 800, 448},
          Case{"480", 600, 900, 213, 320}, Case{"800", 300, 200, 300, 200},
          Case{"自动", 1912, 1072, 1912, 1072}, Case{"自动", 1920, 1080, 1920, 1080},
          Case{"自动", 600, 900, 600, 900}, Case{"自动", 2560, 1440, 1920, 1080},
          Case{"自动", 3840, 2160, 1920, 1080}, Case{"自动", 300, 200, 300, 200}}) {
        int32_t w = 0, h = 0;
        OutputSize(c.w, c.h, limitsOfChoice(c.choice), w, h);
        EXPECT_EQ(w, c.wantW) << c.choice << ": " << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.choice << ": " << c.w << "x" << c.h;
    }
}

// Under "自动" the frame writer keeps a whole screen's frame at its own size, pixel for pixel
// (in 15-bit colour), and still makes the 200-pixel thumbnail.
TEST(FrameWriter, UnderTheAutomaticSizeAWholeScreenFrameKeepsItsSize) {
    TempDir dir;
    constexpr int32_t kWidth = 1912, kHeight = 1072;
    FrameStore store(2);
    store.clipPath = "screen.clip";
    std::vector<uint8_t> screen(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < screen.size(); i += 4) {
        const size_t pixel = i / 4;
        screen[i] = uint8_t(pixel % kWidth * 255 / kWidth); // blue across, green down
        screen[i + 1] = uint8_t(pixel / kWidth * 255 / kHeight);
        screen[i + 2] = (pixel / 7) % 2 ? 255 : 0; // stripes a scaler would blur
        screen[i + 3] = 255;
    }
    for (int i = 0; i < 2; ++i) {
        FrameRecord& record = store.frames[size_t(i)];
        record.capturedWidth = kWidth;
        record.capturedHeight = kHeight;
        record.delayMs = 125;
        record.screen = screen;
    }
    store.count.store(2);
    std::atomic<uint8_t> done{1};
    FrameWriterThread(store, {}, done, limitsOfChoice("自动"));
    EXPECT_EQ(store.writeFailed.load(), 0);
    EXPECT_EQ(store.thumbnailWidth, 200);

    ClipFile clip;
    ASSERT_TRUE(LoadClip(store.clipPath, clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    EXPECT_EQ(clip.frames[1].width, kWidth);
    EXPECT_EQ(clip.frames[1].height, kHeight);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeFrame(clip, 1, decoded));
    ASSERT_EQ(decoded.size(), screen.size());
    size_t differing = 0; // beyond what 15-bit colour loses
    for (size_t i = 0; i < screen.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            differing += std::abs(int(decoded[i + c]) - int(screen[i + c])) > 8 ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

// One recording of the X display, run by the session as the recording toolbar runs it.
struct Recording {
    RecordingRun run;
    bool ended = false; // the capture thread's last act came

    void start(int fps, int left, int top, int right, int bottom, std::string clipPath,
               std::string display = {}) {
        RecordingOrder order;
        order.fps = fps;
        order.region = Rect{left, top, right, bottom};
        order.clipPath = std::move(clipPath);
        ASSERT_EQ(run.start(order, std::make_unique<X11CaptureSource>(std::move(display))),
                  RecordingSession::StartResult::Started);
    }
    const FrameStore& store() const { return run.store(); }
    void waitForFrames(int32_t frames) {
        while (store().count.load(std::memory_order_acquire) < frames)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RecordingOutcome finish() {
        RecordingOutcome outcome = run.finish();
        ended = run.session().state() == RecordingSession::State::Idle;
        return outcome;
    }
};

class CaptureThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(windows.ok()) << "no X display";
        std::filesystem::create_directory("movies");
    }
    TempDir dir;
    XWindows windows;
};

TEST_F(CaptureThreadTest,
       TwoSecondsAtTwelveFramesPerSecondTakeFramesNoEarlierThanTheIntervalAndWriteEach) {
    xcb_window_t moving = windows.add(0, 0, 200, 200, 0xFF0000);
    Recording recording;
    recording.start(12, 0, 0, 1920, 1080, "movies/2014.01.14.11.06.50.clip");
    const auto start = std::chrono::steady_clock::now();
    recording.waitForFrames(1); // frame 0 shows the square where it was put
    for (int step = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(2); ++step) {
        windows.move(moving, (step * 37) % 1700, (step * 23) % 800);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    recording.finish();

    const FrameStore& store = recording.store();
    // How many frames two seconds give and how close they follow the interval depend on the
    // machine's load: the recording benchmark measures those. Here: never early, none lost.
    const int32_t count = store.count.load();
    ASSERT_GE(count, 2);
    EXPECT_EQ(store.next.load(), count);
    for (int32_t i = 0; i < count; ++i) {
        const FrameRecord& frame = store.frames[size_t(i)];
        EXPECT_EQ(frame.delayMs, 83);
        EXPECT_TRUE(frame.screen.empty() && frame.pixels.empty()) << "frame " << i << " kept";
        if (i > 0) {
            const int64_t gapUs = frame.capturedAtUs - store.frames[size_t(i - 1)].capturedAtUs;
            EXPECT_GE(gapUs, 84000) << "frame " << i;
        }
    }
    EXPECT_EQ(store.thumbnailWidth, 200);
    EXPECT_EQ(store.thumbnailHeight, 112);
    EXPECT_EQ(store.thumbnail.size(), size_t(200 * 112 * 4));

    ClipFile clip;
    ASSERT_TRUE(LoadClip(store.clipPath, clip));
    ASSERT_EQ(int32_t(clip.frames.size()), count);
    std::vector<uint8_t> first, last;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(clip.frames[size_t(i)].width, 480);
        EXPECT_EQ(clip.frames[size_t(i)].height, 270);
        EXPECT_EQ(clip.frames[size_t(i)].duration, 83);
        EXPECT_EQ(clip.frames[size_t(i)].format, uint32_t(ClipPixelFormat::Rgb15));
    }
    ASSERT_TRUE(DecodeFrame(clip, 0, first));
    ASSERT_TRUE(DecodeFrame(clip, count - 1, last));
    ASSERT_EQ(first.size(), size_t(480 * 270 * 4));
    // The red square sits at the top-left in frame 0 (scaled by a quarter) and moved since.
    EXPECT_EQ(pixelAt(first, 480, 270, 25, 25), 0xFF0000u);
    EXPECT_NE(first, last);
}

TEST_F(CaptureThreadTest, StoppingAfterTheFirstFrameStillWritesItAndTheThumbnail) {
    struct Case {
        int width, height, frameW, frameH, thumbW, thumbH;
    };
    for (const Case& c : {Case{150, 100, 150, 100, 150, 100}, Case{600, 900, 213, 320, 200, 300},
                          Case{480, 100, 480, 100, 200, 41}}) {
        windows.add(300, 100, c.width, c.height, 0x3366CC);
        Recording recording;
        recording.start(12, 300, 100, 300 + c.width, 100 + c.height, "movies/one.clip");
        recording.waitForFrames(1);
        recording.finish();
        std::filesystem::path path("movies/one.clip");
        const int32_t count = recording.store().count.load();
        EXPECT_EQ(recording.store().next.load(), count);
        EXPECT_EQ(recording.store().thumbnailWidth, c.thumbW) << c.width;
        EXPECT_EQ(recording.store().thumbnailHeight, c.thumbH) << c.width;
        EXPECT_EQ(
            pixelAt(recording.store().thumbnail, c.thumbW, c.thumbH, c.thumbW / 2, c.thumbH / 2),
            0x3366CCu);
        ClipFile clip;
        ASSERT_TRUE(LoadClip(path.string(), clip));
        ASSERT_EQ(int32_t(clip.frames.size()), count);
        EXPECT_EQ(clip.frames[0].width, c.frameW);
        EXPECT_EQ(clip.frames[0].height, c.frameH);
        std::filesystem::remove(path);
    }
}

TEST_F(CaptureThreadTest, AClipThatCannotBeCreatedStillEndsTheThreads) {
    Recording recording;
    recording.start(12, 0, 0, 64, 64, "no-such-folder/x.clip");
    recording.waitForFrames(2);
    recording.finish();
    EXPECT_TRUE(recording.ended);
    EXPECT_EQ(recording.store().next.load(), recording.store().count.load());
    EXPECT_TRUE(recording.store().frames[0].pixels.empty());
    EXPECT_EQ(recording.store().thumbnailWidth, 64);
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

TEST_F(CaptureThreadTest, WithoutADisplayNothingIsTakenAndTheFlagIsSet) {
    Recording recording;
    recording.start(12, 0, 0, 10, 10, "movies/none.clip", ":9999");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    recording.finish();
    EXPECT_EQ(recording.store().count.load(), 0);
    EXPECT_EQ(recording.store().thumbnailWidth, 0);
}

TEST_F(CaptureThreadTest, AStopSetBeforeTheThreadRunsIsNotLost) {
    // The toolbar may be asked to finish before the new thread has taken its first step.
    Recording recording;
    recording.start(12, 0, 0, 10, 10, "movies/early.clip", ":9999");
    recording.finish(); // ends by itself
    EXPECT_TRUE(recording.ended);
}

} // namespace
} // namespace vp
