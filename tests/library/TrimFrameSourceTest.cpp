#include "library/TrimFrameSource.h"

#include "gifmaking/ConvertClip.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/library/HostileGif.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <thread>

namespace vp {
namespace {

using testing::Frame;
using testing::TempDir;

constexpr int32_t kWidth = 40, kHeight = 30;
constexpr uint32_t kTop = 0xFFEFEFEFu; // the upper half of every frame
// Colours whose channels are on the 32 levels of 15-bit colour pass through 15-bit clips and a
// palette unchanged.
constexpr uint32_t kColours[] = {0xFF8442C6u, 0xFF21A542u, 0xFFC62121u, 0xFF2121C6u,
                                 0xFF848400u, 0xFF008484u, 0xFF636363u, 0xFFDEA500u};

// Frame i: its lower half in colour i, its upper half light grey (rows are stored bottom-up). A
// GIF made from them carries its position bar in the bottom rows, which the checks stay above.
std::vector<Frame> halfFrames() {
    std::vector<Frame> frames;
    for (uint32_t colour : kColours) {
        Frame frame(size_t(kWidth) * kHeight * 4);
        testing::fill(frame, kTop);
        for (int32_t y = 0; y < kHeight / 2; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                std::memcpy(&frame[(size_t(y) * kWidth + x) * 4], &colour, 4);
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::vector<Frame> noiseFrames(int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(testing::randomFrame(kWidth, kHeight, uint32_t(i + 1)));
    return frames;
}

bool waitUntilFinished(const TrimFrameSource& source) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!source.finished()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void expectHalfFrames(const TrimFrameSource& source, const char* what) {
    ASSERT_EQ(source.decodedCount(), 8) << what;
    for (int32_t i = 0; i < 8; ++i) {
        const QImage picture = source.previewPicture(i);
        ASSERT_EQ(picture.size(), QSize(kWidth, kHeight)) << what;
        EXPECT_EQ(picture.pixel(5, 2) & 0xFFFFFF, kTop & 0xFFFFFF) << what << " frame " << i;
        EXPECT_EQ(picture.pixel(5, kHeight - 8) & 0xFFFFFF, kColours[i] & 0xFFFFFF)
            << what << " frame " << i;
        EXPECT_EQ(source.stripPicture(i).size(), QSize(20, 15)) << what;
    }
}

TEST(TrimFrameSource, DecodesEveryFrameOfAGifTopRowFirstWithTheDelaysItShows) {
    TempDir dir;
    ASSERT_TRUE(testing::writeGifOfFrames(dir.file("w.clip"), dir.file("w.gif"), halfFrames(),
                                          kWidth, kHeight, 125));
    std::atomic<int> changes{0};
    TrimFrameSource source(dir.file("w.gif"), dir.file("missing.clip"),
                           {QSize(400, 300), QSize(20, 20)}, [&] { ++changes; });
    ASSERT_TRUE(waitUntilFinished(source));
    EXPECT_TRUE(source.failure().empty()) << source.failure();
    EXPECT_FALSE(source.fromClip());
    // Whole hundredths in a GIF, planned so that the eight frames last 1000 ms.
    EXPECT_EQ(source.delays(), (std::vector<int32_t>{130, 120, 130, 120, 130, 120, 130, 120}));
    EXPECT_EQ(source.frameSize(), QSize(kWidth, kHeight));
    expectHalfFrames(source, "GIF");
    EXPECT_GE(changes.load(), 10); // the delays, each frame, the end
}

TEST(TrimFrameSource, TakesTheClipWhenItHoldsFramesAsSavingDoes) {
    TempDir dir;
    ASSERT_TRUE(testing::writeClip(dir.file("w.clip"), halfFrames(), kWidth, kHeight, 125));
    // A GIF of other frames beside it is not read.
    ASSERT_TRUE(testing::writeGifOfFrames(dir.file("other.clip"), dir.file("w.gif"), noiseFrames(3),
                                          kWidth, kHeight, 50));
    TrimFrameSource source(dir.file("w.gif"), dir.file("w.clip"), {QSize(400, 300), QSize(20, 20)},
                           {});
    ASSERT_TRUE(waitUntilFinished(source));
    EXPECT_TRUE(source.failure().empty()) << source.failure();
    EXPECT_TRUE(source.fromClip());
    // The clip's 125 ms frames as its GIF plays them.
    EXPECT_EQ(source.delays(), (std::vector<int32_t>{130, 120, 130, 120, 130, 120, 130, 120}));
    expectHalfFrames(source, "clip");

    // An empty clip is passed over for the GIF.
    testing::WriteFile(dir.file("empty.clip"), "");
    TrimFrameSource fromGif(dir.file("w.gif"), dir.file("empty.clip"), {}, {});
    ASSERT_TRUE(waitUntilFinished(fromGif));
    EXPECT_FALSE(fromGif.fromClip());
    EXPECT_EQ(fromGif.delays(), std::vector<int32_t>(3, 50));
}

TEST(TrimFrameSource, PreviewPicturesShrinkToStayWithinTheMemoryBudget) {
    TempDir dir;
    ASSERT_TRUE(testing::writeClip(dir.file("w.clip"), halfFrames(), kWidth, kHeight, 100));
    // Eight frames of 40 x 30 need 38400 bytes; a quarter of that halves each side.
    TrimFrameSource source("", dir.file("w.clip"), {QSize(400, 300), QSize(20, 20), 9600}, {});
    ASSERT_TRUE(waitUntilFinished(source));
    EXPECT_EQ(source.previewSize(), QSize(20, 15));
    EXPECT_EQ(source.previewPicture(7).size(), QSize(20, 15));
    EXPECT_EQ(source.previewPicture(7).pixel(5, 13) & 0xFFFFFF, kColours[7] & 0xFFFFFF);
}

// A GIF of thousands of one-pixel frames: the strip pictures shrink with the previews, so that
// the window's pictures together stay within its budgets however many frames come.
TEST(TrimFrameSource, TheStripPicturesOfAGifOfThousandsOfFramesStayWithinTheirBudget) {
    constexpr int kFrames = 3000;
    TempDir dir;
    testing::WriteFile(dir.file("w.gif"), testing::HostileGif(kFrames, 240, 160));
    // The trim window's boxes.
    TrimFrameSource source(dir.file("w.gif"), "", {QSize(290, 193), QSize(96, 64)}, {});
    ASSERT_TRUE(waitUntilFinished(source));
    ASSERT_TRUE(source.failure().empty()) << source.failure();
    ASSERT_EQ(source.decodedCount(), kFrames);
    size_t strips = 0, previews = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        strips += size_t(source.stripPicture(i).sizeInBytes());
        previews += size_t(source.previewPicture(i).sizeInBytes());
    }
    EXPECT_LE(strips, TrimFrameSource::kStripBudgetBytes);
    EXPECT_LE(previews, TrimFrameSource::kPreviewBudgetBytes);
    // Smaller, and still of the work's shape.
    const QImage last = source.stripPicture(kFrames - 1);
    EXPECT_LT(last.width(), 96);
    EXPECT_NEAR(double(last.width()) / last.height(), 1.5, 0.1);
}

TEST(TrimFrameSource, StopsAfterTheFrameAtHandWhenAskedMidDecode) {
    TempDir dir;
    ASSERT_TRUE(testing::writeClip(dir.file("w.clip"), halfFrames(), kWidth, kHeight, 100));
    std::mutex lock;
    std::condition_variable wake;
    bool firstFrame = false, released = false;
    int calls = 0;
    {
        // The decoding thread waits after its first frame (its second call: the delays come
        // first) until the test lets it go.
        auto source = std::make_unique<TrimFrameSource>(
            "", dir.file("w.clip"), TrimFrameSource::Boxes{}, [&] {
                std::unique_lock guard(lock);
                if (++calls != 2)
                    return;
                firstFrame = true;
                wake.notify_all();
                wake.wait(guard, [&] { return released; });
            });
        bool reached = false;
        {
            std::unique_lock guard(lock);
            reached = wake.wait_for(guard, std::chrono::seconds(60), [&] { return firstFrame; });
            source->requestStop();
            released = true;
            wake.notify_all();
        }
        ASSERT_TRUE(reached);
        ASSERT_TRUE(waitUntilFinished(*source));
        EXPECT_EQ(source->decodedCount(), 1);
        EXPECT_EQ(source->frameCount(), 8);
    } // joined here
}

TEST(TrimFrameSource, AFileThatIsNotAGifFailsWithTheReason) {
    TempDir dir;
    testing::WriteFile(dir.file("w.gif"), "GIF? no, a text file");
    std::atomic<int> changes{0};
    TrimFrameSource source(dir.file("w.gif"), "", {}, [&] { ++changes; });
    ASSERT_TRUE(waitUntilFinished(source));
    EXPECT_EQ(source.failure(), dir.file("w.gif") + " is not a readable GIF");
    EXPECT_FALSE(source.loaded());
    EXPECT_EQ(source.decodedCount(), 0);
    EXPECT_EQ(changes.load(), 1);
}

} // namespace
} // namespace vp
