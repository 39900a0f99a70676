#include "gifmaking/GifAnimation.h"
#include "gifmaking/TrimFrames.h"
#include "gifmaking/TrimWork.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vp {
namespace {

using testing::Frame;
using testing::TempDir;

struct SelectCase {
    const char* name;
    TrimRequest request;
    std::vector<int32_t> keptIndexes; // empty: refused
};

// Frames of 100, 200, 100, 300, 100 and 200 ms start at 0, 100, 300, 400, 700 and 800 ms; the
// work lasts 1000 ms.
TEST(SelectKeptFrames, KeepsExactlyTheFramesOfTheRangeWithTheirOwnDelays) {
    const std::vector<int32_t> delays = {100, 200, 100, 300, 100, 200};
    const SelectCase cases[] = {
        {"whole work", {0, 1000, {}}, {0, 1, 2, 3, 4, 5}},
        {"first frame only", {0, 100, {}}, {0}},
        {"last frame only", {800, 1000, {}}, {5}},
        {"to the work's end", {300, kWorkEndMs, {}}, {2, 3, 4, 5}},
        {"range inside frames keeps those that start in it", {50, 450, {}}, {1, 2, 3}},
        {"range end is exclusive", {0, 300, {}}, {0, 1}},
        {"drop from the middle", {0, 1000, {{300, 700}}}, {0, 1, 4, 5}},
        {"drop at the start edge", {0, 1000, {{0, 100}}}, {1, 2, 3, 4, 5}},
        {"drop at the end edge", {0, 1000, {{800, 5000}}}, {0, 1, 2, 3, 4}},
        {"overlapping drops", {0, 1000, {{100, 400}, {300, 701}}}, {0, 5}},
        {"drop outside the range changes nothing", {300, 800, {{0, 300}}}, {2, 3, 4}},
        {"everything dropped", {0, 1000, {{0, 500}, {400, 1000}}}, {}},
        {"range past the end", {0, 1001, {}}, {}},
        {"empty range", {400, 400, {}}, {}},
        {"negative start", {-1, 400, {}}, {}},
        {"empty drop", {0, 1000, {{500, 500}}}, {}},
        {"range with no frame start", {710, 790, {}}, {}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrimSelection selection = SelectKeptFrames(delays, c.request);
        if (c.keptIndexes.empty()) {
            EXPECT_FALSE(selection.ok());
            EXPECT_TRUE(selection.frames.empty());
            continue;
        }
        ASSERT_TRUE(selection.ok()) << selection.error;
        ASSERT_EQ(selection.frames.size(), c.keptIndexes.size());
        for (size_t k = 0; k < c.keptIndexes.size(); ++k) {
            EXPECT_EQ(selection.frames[k].index, c.keptIndexes[k]);
            EXPECT_EQ(selection.frames[k].delayMs, delays[size_t(c.keptIndexes[k])]);
        }
    }
    EXPECT_FALSE(SelectKeptFrames({}, {0, 1, {}}).ok());
    EXPECT_NE(SelectKeptFrames(delays, {0, 1000, {{0, 1000}}}).error.find("dropped"),
              std::string::npos);
    EXPECT_NE(SelectKeptFrames(delays, {0, 2000, {}}).error.find("1000 ms"), std::string::npos);
}

// Frames that wait 0 start where the next one does; those at the very end start where the work
// ends, and go with whatever stretch reaches it.
TEST(SelectKeptFrames, ZeroDelayFramesAtTheEndGoWithTheEnd) {
    const std::vector<int32_t> delays = {100, 0, 200, 0, 0};
    const SelectCase cases[] = {
        {"whole work", {0, kWorkEndMs, {}}, {0, 1, 2, 3, 4}},
        {"whole work by its length", {0, 300, {}}, {0, 1, 2, 3, 4}},
        {"a zero frame inside starts with the next", {100, 300, {}}, {1, 2, 3, 4}},
        {"short of the end", {0, 299, {}}, {0, 1, 2}},
        {"first frame only", {0, 100, {}}, {0}},
        {"end dropped", {0, kWorkEndMs, {{250, 300}}}, {0, 1, 2}},
        {"drop past the end", {0, kWorkEndMs, {{100, 900}}}, {0}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        TrimSelection selection = SelectKeptFrames(delays, c.request);
        ASSERT_TRUE(selection.ok()) << selection.error;
        std::vector<int32_t> kept;
        for (const KeptFrame& frame : selection.frames)
            kept.push_back(frame.index);
        EXPECT_EQ(kept, c.keptIndexes);
    }
}

// A clip whose frame i lasts delays[i] ms, 15-bit like a recording's.
void writeClipWithDelays(const std::string& path, const std::vector<Frame>& frames, int32_t width,
                         int32_t height, const std::vector<int32_t>& delays) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (size_t i = 0; i < frames.size(); ++i) {
        FrameStore store(1);
        store.frames[0].width = width;
        store.frames[0].height = height;
        store.frames[0].delayMs = delays[i];
        store.frames[0].pixels = frames[i];
        ASSERT_TRUE(WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15));
    }
    ASSERT_EQ(std::fclose(file), 0);
}

void convertClip(const std::string& clipPath, const std::string& gifPath, uint32_t mega) {
    ClipFile clip;
    ASSERT_TRUE(LoadClip(clipPath, clip));
    ConversionJob job;
    job.clip = &clip;
    job.outputPath = gifPath;
    ASSERT_EQ(ConvertToSize(job, SizeLimitBytes(mega), false), SizeVerdict::Finished);
}

std::vector<Frame> decodeAll(const std::string& path, int32_t& width, int32_t& height,
                             std::vector<int32_t>& delays) {
    GifAnimation animation;
    std::vector<Frame> frames;
    if (!LoadGif(path, 0, 0, 0, 0, animation))
        return frames;
    width = animation.width;
    height = animation.height;
    for (int32_t i = 0; i < animation.frameCount; ++i) {
        Frame frame;
        if (!RenderGifFrame(animation, i, frame))
            return {};
        frames.push_back(std::move(frame));
        delays.push_back(FrameDelayMs(animation, i));
    }
    return frames;
}

// The largest difference of one colour channel between two frames of one size.
int maxChannelDifference(const Frame& a, const Frame& b) {
    int most = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
    return most;
}

// A GIF of the program holds one palette of at most 255 colours. Converting its frames again, the
// octree gives each of those colours a leaf of its own, so one palette step here is 0: the kept
// frames come out exactly as the source GIF shows them, their bar band included (it is not
// darkened a second time), with and without dithering.
TEST(TrimWork, AGifFromAGifKeepsTheColoursOfTheFramesItCameFrom) {
    TempDir dir;
    std::vector<Frame> frames;
    std::vector<int32_t> delays;
    for (int32_t t = 0; t < 12; ++t) {
        frames.push_back(testing::screenFrame(96, 64, t));
        delays.push_back(t % 3 == 0 ? 250 : 120);
    }
    writeClipWithDelays("work.clip", frames, 96, 64, delays);
    convertClip("work.clip", "work.gif", 1);
    int32_t width = 0, height = 0;
    std::vector<int32_t> sourceDelays;
    std::vector<Frame> source = decodeAll("work.gif", width, height, sourceDelays);
    ASSERT_EQ(source.size(), 12u);

    for (uint8_t dither : {0, 1}) {
        SCOPED_TRACE(dither);
        TrimJob job;
        job.gifPath = "work.gif";
        job.clipPath = "gone.clip";
        // Frames start at 0 250 370 490 740 860 980 1230 1350 1470 1720 1840: keep 2 to 10, less
        // 5 and 6.
        job.request = {370, 1720, {{860, 1230}}};
        job.outputPath = "trimmed.gif";
        job.dither = dither;
        TrimOutcome outcome = TrimWork(job);
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_FALSE(outcome.fromClip);
        const std::vector<int32_t> expected = {2, 3, 4, 7, 8, 9};
        int32_t outWidth = 0, outHeight = 0;
        std::vector<int32_t> outDelays;
        std::vector<Frame> out = decodeAll("trimmed.gif", outWidth, outHeight, outDelays);
        ASSERT_EQ(out.size(), expected.size());
        EXPECT_EQ(outWidth, width);
        EXPECT_EQ(outHeight, height);
        for (size_t k = 0; k < expected.size(); ++k) {
            const size_t from = size_t(expected[k]);
            EXPECT_EQ(outDelays[k], sourceDelays[from]) << k;
            EXPECT_EQ(maxChannelDifference(out[k], source[from]), 0) << k;
        }
    }
}

TEST(TrimWork, TheSizeTargetHolds) {
    TempDir dir;
    std::vector<Frame> frames;
    for (uint32_t t = 0; t < 16; ++t)
        frames.push_back(testing::randomFrame(320, 240, t));
    testing::writeClip("noise.clip", frames, 320, 240);
    convertClip("noise.clip", "noise.gif", 3);
    ASSERT_GT(MeasureFile("noise.gif"), SizeLimitBytes(1)); // the trim has to shrink it

    // A target of 10 MB, beyond the three the settings once had, keeps the picture whole at once.
    for (uint32_t megabytes : {1u, 10u}) {
        SCOPED_TRACE(megabytes);
        TrimJob job;
        job.gifPath = "noise.gif";
        job.request = {125, 1875, {}};
        job.outputPath = "small.gif";
        job.megabytes = megabytes;
        int runs = 0;
        TrimOutcome outcome = TrimWork(job, [&](const SizeRun&) { ++runs; });
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_EQ(outcome.verdict, SizeVerdict::Finished);
        const uint64_t bytes = MeasureFile("small.gif");
        EXPECT_GT(bytes, 0u);
        EXPECT_LT(bytes, SizeLimitBytes(megabytes));
        GifAnimation animation;
        ASSERT_TRUE(LoadGif("small.gif", 0, 0, 0, 0, animation));
        EXPECT_EQ(animation.frameCount, 14);
        if (megabytes == 1) {
            EXPECT_GT(runs, 1);
            EXPECT_LT(animation.width, 320);
        } else {
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(animation.width, 320);
        }
    }
}

// While the clip exists its frames are used: the GIF is not even read, and the frames get a new
// position bar for their new count, as a new recording's do.
TEST(TrimWork, UsesTheClipWhereItExists) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int32_t t = 0; t < 8; ++t)
        frames.push_back(testing::screenFrame(80, 40, t));
    testing::writeClip("work.clip", frames, 80, 40, 100);
    testing::WriteFile("work.gif", "not a GIF at all");

    TrimJob job;
    job.gifPath = "work.gif";
    job.clipPath = "work.clip";
    job.request = {200, 800, {{400, 500}}};
    job.outputPath = "trimmed.gif";
    TrimOutcome outcome = TrimWork(job);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    EXPECT_TRUE(outcome.fromClip);
    ASSERT_EQ(outcome.kept.size(), 5u); // frames 2, 3, 5, 6, 7

    testing::GifDump dump = testing::readGif("trimmed.gif");
    ASSERT_TRUE(dump.ok);
    ASSERT_EQ(dump.images.size(), 5u);
    for (const auto& image : dump.images)
        EXPECT_EQ(image.delayCs, 10);
    // The last of 5 frames has a white bar 4 x 80 / 5 = 64 pixels long on the line 3 from the
    // bottom (its top-down row H - 3), and only that long.
    int32_t width = 0, height = 0;
    std::vector<int32_t> delays;
    std::vector<Frame> out = decodeAll("trimmed.gif", width, height, delays);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(testing::pixelAt(out[4], 80, 63, 2) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_NE(testing::pixelAt(out[4], 80, 64, 2) & 0xFFFFFFu, 0xFFFFFFu);

    // Without the clip the GIF is read, and this one is no GIF.
    job.clipPath = "missing.clip";
    outcome = TrimWork(job);
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.fromClip);
    EXPECT_NE(outcome.error.find("not a readable GIF"), std::string::npos);
}

// A range is read on the times the work's GIF shows, planned over the whole clip: it keeps the
// same frames whether they then come from the clip or from that GIF, and the clip's frames keep
// their durations. Frames of 125 ms start at 0, 130, 250, 380, 500, 630, 750 and 880 ms in the
// GIF (at 0, 125, 250, 375, ... in the clip), which lasts 1000 ms.
TEST(TrimWork, ReadsTheClipsTimesAsTheGifShowsThem) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int32_t t = 0; t < 8; ++t)
        frames.push_back(testing::screenFrame(40, 30, t));
    testing::writeClip("work.clip", frames, 40, 30, 125);
    ASSERT_TRUE(testing::writeGifOfFrames("copy.clip", "work.gif", frames, 40, 30, 125));
    struct Case {
        TrimRequest request;
        std::vector<int32_t> kept;
    };
    const Case cases[] = {
        {{0, 128, {}}, {0}},
        {{128, 378, {}}, {1, 2}},
        {{376, kWorkEndMs, {{626, 632}}}, {3, 4, 6, 7}},
        {{0, 1000, {}}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        for (bool fromClip : {true, false}) {
            SCOPED_TRACE(std::to_string(c.request.fromMs) + (fromClip ? " clip" : " GIF"));
            TrimJob job;
            job.gifPath = "work.gif";
            job.clipPath = fromClip ? "work.clip" : "";
            job.request = c.request;
            TrimOutcome outcome;
            ClipFile kept;
            ASSERT_TRUE(GatherKeptFrames(job, outcome, kept)) << outcome.error;
            EXPECT_EQ(outcome.fromClip, fromClip);
            std::vector<int32_t> indexes;
            for (const KeptFrame& frame : outcome.kept)
                indexes.push_back(frame.index);
            EXPECT_EQ(indexes, c.kept);
            ASSERT_EQ(kept.frames.size(), c.kept.size());
            for (size_t k = 0; k < kept.frames.size(); ++k)
                EXPECT_EQ(kept.frames[k].duration, fromClip ? 125 : c.kept[k] % 2 == 0 ? 130 : 120);
        }
    }
    TrimJob job;
    job.clipPath = "work.clip";
    job.request = {0, 1001, {}};
    TrimOutcome outcome;
    ClipFile kept;
    EXPECT_FALSE(GatherKeptFrames(job, outcome, kept));
    EXPECT_NE(outcome.error.find("1000 ms"), std::string::npos) << outcome.error;
}

TEST(TrimWork, ACancelBeforeTheRunWritesNothing) {
    TempDir dir;
    std::vector<Frame> frames(4, testing::screenFrame(40, 30, 0));
    testing::writeClip("work.clip", frames, 40, 30, 100);
    std::atomic<uint8_t> cancel{1};
    TrimJob job;
    job.clipPath = "work.clip";
    job.request = {0, 400, {}};
    job.outputPath = "trimmed.gif";
    job.cancel = &cancel;
    TrimOutcome outcome = TrimWork(job);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.verdict, SizeVerdict::Shrink);
    EXPECT_FALSE(std::filesystem::exists("trimmed.gif"));
    EXPECT_EQ(cancel.load(), 1); // only read
}

} // namespace
} // namespace vp
