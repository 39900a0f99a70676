// What the frame writer's clip holds, pixel for pixel: the frames decoded from the clip and the
// thumbnail of frame 0 are compared with digests taken from the writer as it was before its
// scaling and packing loops were sped up, so GIFs made from new clips stay byte-identical.
#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"
#include "recording/FrameWriterThread.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <string>

namespace vp {
namespace {

// FNV-1a over the bytes, printed in hex so that a mismatch shows the digest to compare.
std::string digest(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xCBF29CE484222325u;
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x100000001B3u;
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// A frame with a fourth byte that is anything but 255, as screen copies may have.
testing::Frame withLooseAlpha(testing::Frame frame) {
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = uint8_t(i * 37 >> 2);
    return frame;
}

struct WriterCase {
    const char* what;
    struct {
        int32_t width, height, outWidth, outHeight; // captured, and expected in the clip
    } size;
    std::string digests[4]; // of the three decoded frames, then of frame 0's thumbnail
};

TEST(FrameWriterPixelsTest, DecodedFramesAndThumbnailAreWhatTheyWere) {
    // The usual full screen, sizes that leave odd tails for whole-vector loops, frames kept as they
    // are (one of them also as its own thumbnail).
    const WriterCase cases[] = {
        {"full screen",
         {1920, 1080, 480, 270},
         {"48c95a20556756a3", "ee0f8276bb76499c", "8eee5463ee8f559f", "0958a5b7ad66c87e"}},
        {"odd sizes",
         {1283, 725, 480, 271},
         {"146ef67ebaba7cd0", "e5aad13724a67e36", "40957a8a2b19e532", "f793de0830c29f1d"}},
        {"tall, limited by height",
         {333, 1001, 106, 320},
         {"39c4959051a2524b", "2de12a4892c8e14f", "964514868d13d20c", "f594aabcba7d7371"}},
        {"small, kept",
         {203, 97, 203, 97},
         {"6e9971e63ff026f3", "00b33fc794477887", "cb69ed44b8f4630c", "a69f0b82b5888ea6"}},
        {"narrower than a thumbnail",
         {150, 90, 150, 90},
         {"1f1a565bbf13860b", "4ec6aa2c94170ea3", "763e69021dac3dbf", "c0577382044cedfe"}},
    };
    testing::TempDir dir;
    for (const WriterCase& each : cases) {
        SCOPED_TRACE(each.what);
        const auto& c = each.size;
        FrameStore store(3);
        store.clipPath = "clip";
        std::remove("clip");
        const testing::Frame captured[3] = {
            withLooseAlpha(testing::screenFrame(c.width, c.height, 0)),
            withLooseAlpha(testing::screenFrame(c.width, c.height, 5)),
            withLooseAlpha(testing::randomFrame(c.width, c.height, 11)),
        };
        for (int i = 0; i < 3; ++i) {
            FrameRecord& record = store.frames[size_t(i)];
            record.capturedWidth = c.width;
            record.capturedHeight = c.height;
            record.delayMs = 83;
            record.screen = captured[i];
        }
        store.count.store(3);
        const std::atomic<uint8_t> done{1};
        FrameWriterThread(store, FrameDecorator{}, done, WriterLimits{480, 320});
        ASSERT_EQ(store.framesWritten.load(), 3);

        ClipFile clip;
        ASSERT_TRUE(LoadClip("clip", clip));
        ASSERT_EQ(clip.frames.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const ClipFrame& frame = clip.frames[size_t(i)];
            EXPECT_EQ(frame.width, c.outWidth);
            EXPECT_EQ(frame.height, c.outHeight);
            EXPECT_EQ(frame.duration, 83);
            EXPECT_EQ(frame.format, uint32_t(ClipPixelFormat::Rgb15));
            EXPECT_EQ(frame.rawLength, uint32_t(c.outWidth * c.outHeight * 2));
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(DecodeFrame(clip, i, pixels));
            EXPECT_EQ(digest(pixels), each.digests[i]) << "frame " << i;
        }
        EXPECT_EQ(digest(store.thumbnail), each.digests[3]);
    }
}

// The scaler's full 8-bit output, which the 15-bit clip would hide: the thumbnails and the GIF
// engine's scaling use it as it is.
TEST(FrameWriterPixelsTest, ScalerOutputIsWhatItWas) {
    struct ScaleCase {
        int32_t width, height, outWidth, outHeight;
        std::string scaled;
    };
    const ScaleCase cases[] = {
        {1920, 1080, 480, 270, "75f2cb724050118c"},
        {1283, 725, 481, 271, "ea2afa1b153db501"},
        {37, 29, 17, 13, "95431f3769b59b6c"},
        {15, 3, 7, 2, "b2350b6b398418e3"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const testing::Frame frame = withLooseAlpha(testing::randomFrame(c.width, c.height, 3));
        FrameScaler scaler(c.width, c.height, c.outWidth, c.outHeight);
        ASSERT_TRUE(scaler.valid());
        std::vector<uint8_t> scaled(size_t(c.outWidth) * c.outHeight * 4);
        scaler.scale(frame.data(), scaled.data());
        EXPECT_EQ(digest(scaled), c.scaled);
    }
}

} // namespace
} // namespace vp
