/*
 * Checks the whole way from a loaded clip to a GIF file, and the steps it is made of: size
 * fitting, the time bar, scaling, colour mapping, dithering and the GIF writer. A typical test
 * writes a small clip with clipOf, runs ConvertClip through convert, and reads the result back or
 * compares files byte for byte. expectPlainResult repeats the work with a plain reference
 * algorithm and demands the same indexes. Frames hold their bottom row first, unlike the GIF, so
 * tests of single pixels have to turn the rows over. File names are relative, so a test that uses
 * files creates its TempDir first.
 */
#include "gifmaking/ConvertClip.h"
#include "gifmaking/ClipDamage.h"
#include "gifmaking/GifWriter.h"
#include "gifmaking/NearestColour.h"
#include "tests/gifmaking/FailingAllocations.h"
#include "tests/gifmaking/ReferenceQuantizer.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

namespace vp {
namespace {

using testing::Frame;
using testing::GifDump;
using testing::TempDir;

// What a finished run left behind; stages holds the stages in the order in which the run announced
// them.
struct RunResult {
    bool done = false;
    bool written = false;
    std::vector<ConversionStage> stages;
};

// Runs one conversion on this thread (it starts its own mapping worker), like a tile's thread.
RunResult convert(const ClipFile& clip, const std::string& output, uint32_t targetWidth = 0,
                  uint32_t targetHeight = 0, uint8_t dither = 0,
                  ConversionStage cancelAt = ConversionStage::None) {
    // The flags start at 7, which is neither 0 nor 1, so a done flag that the run never stores
    // reads as not done.
    std::atomic<uint8_t> done{7}, cancel{0}, written{7};
    std::atomic<float> progress{0};
    std::atomic<ConversionStage> stage{ConversionStage::None};
    RunResult result;
    ConversionJob job;
    job.clip = &clip;
    job.outputPath = output;
    job.done = &done;
    job.cancel = &cancel;
    job.dither = dither;
    job.targetWidth = targetWidth;
    job.targetHeight = targetHeight;
    job.runProgress = &progress;
    job.runStage = &stage;
    job.written = &written;
    // Called from inside the run as it enters a stage. By then runStage must already hold that
    // stage, so that a reader of the atomic and the callback agree.
    job.onStage = [&](ConversionStage now) {
        EXPECT_EQ(stage.load(), now);
        result.stages.push_back(now);
        // Setting the flag from the callback makes the cancel fall into exactly this stage, with
        // no dependence on timing.
        if (now == cancelAt)
            cancel = 1;
    };
    // ConvertClip returns when the run is over, so the job may point at locals of this function.
    // The result is 0 for cancelled and failed runs too; the written flag tells them apart from
    // successful ones.
    EXPECT_EQ(ConvertClip(job), 0);
    result.done = done == 1;
    result.written = written == 1;
    return result;
}

ClipFile clipOf(const std::vector<Frame>& frames, int32_t width, int32_t height,
                int32_t delayMs = 125) {
    // EXPECT instead of ASSERT, because ASSERT can be used only in functions that return void.
    EXPECT_TRUE(testing::writeClip("in.clip", frames, width, height, delayMs));
    ClipFile clip;
    EXPECT_TRUE(LoadClip("in.clip", clip));
    return clip;
}

// A frame size, the box it has to fit into, and the size that must come out.
struct FitCase {
    uint32_t width, height, boxWidth, boxHeight;
    int32_t expectedWidth, expectedHeight;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter in its
// messages, in place of a dump of the bytes.
void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight;
}

class FitSizeTable : public ::testing::TestWithParam<FitCase> {};

// The smaller of the two ratios decides and fractions are dropped: 480 x 360 in 230 x 173 is bound
// by its width, and 360 x 230 / 480 = 172.5 gives 172. In 100 x 20, 480 x 270 is bound by its
// height, and 480 x 20 / 270 = 35.6 gives 35. A box larger than the frame leaves the size alone.
TEST_P(FitSizeTable, ShrinksIntoTheBoxKeepingTheProportions) {
    const FitCase& c = GetParam();
    FittedSize size = FitSize(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(static_cast<int32_t>(size.width), c.expectedWidth);
    EXPECT_EQ(static_cast<int32_t>(size.height), c.expectedHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitSizeTable,
                         ::testing::Values(FitCase{800, 600, 400, 400, 400, 300},
                                           FitCase{800, 600, 800, 300, 400, 300},
                                           FitCase{800, 600, 1000, 1000, 800, 600},
                                           FitCase{480, 360, 230, 173, 230, 172},
                                           FitCase{480, 270, 100, 20, 35, 20}),
                         [](const auto& info) {
                             // Test names have to be unique and may hold only letters, digits and
                             // underscores, hence a name such as 800x600In400x400.
                             const FitCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) +
                                    "In" + std::to_string(c.boxWidth) + "x" +
                                    std::to_string(c.boxHeight);
                         });

// Frame i of n has a white bar of width x i / n pixels, here 0, 25, 50 and 75, so the first frame
// has none. The band is the five bottom rows, 0 to 4, and the bar fills its rows 1 to 3.
TEST(DrawTimeBar, BarGrowsWithTheFrameAndTheBandIsDarkened) {
    const int32_t width = 100, height = 8;
    for (uint32_t i = 0; i < 4; ++i) {
        Frame frame(size_t(width) * height * 4);
        testing::fill(frame, 0xFFC8C8C8u); // 200 in every channel
        DrawTimeBar(frame.data(), width, height, i, 4);
        int32_t white = 0;
        // Measures the bar along its middle row; the width bound ends the loop even if the whole
        // row were white.
        while (white < width && testing::pixelAt(frame, width, white, 2) == 0xFFFFFFFFu)
            ++white;
        EXPECT_EQ(white, int32_t(i * 25));
        // The bar must end at the same column in its three rows.
        for (int32_t row : {1, 2, 3})
            EXPECT_EQ(testing::pixelAt(frame, width, white, row) == 0xFFFFFFFFu, false);
        // Rows 0 and 4 from the bottom are only darkened: 255 x (128/255 x 200/255) = 100.4.
        EXPECT_EQ(testing::pixelAt(frame, width, 0, 0), 0xFF646464u);
        EXPECT_EQ(testing::pixelAt(frame, width, 0, 4), 0xFF646464u);
        EXPECT_EQ(testing::pixelAt(frame, width, width - 1, 1), 0xFF646464u);
        EXPECT_EQ(testing::pixelAt(frame, width, 0, 5), 0xFFC8C8C8u) << "above the band";
    }
}

TEST(DrawTimeBar, LowFramesStayInside) {
    Frame frame(size_t(10) * 2 * 4, 0x80);
    DrawTimeBar(frame.data(), 10, 2, 1, 2);
    // Both lines lie in the band; the upper one (y = 0) is in the bar's rows.
    EXPECT_EQ(testing::pixelAt(frame, 10, 4, 1), 0xFFFFFFFFu);
    // Frame 1 of 2 over ten columns has five white pixels, 0 to 4, so column 5 is the first that
    // is merely darkened, from 0x80 to 0x40.
    EXPECT_EQ(testing::pixelAt(frame, 10, 5, 1), 0xFF404040u);
    EXPECT_EQ(testing::pixelAt(frame, 10, 0, 0), 0xFF404040u);
}

// The smallest complete run: the four stages in order, the header fields, and one image that
// covers the screen and has no transparent index.
TEST(ConvertClip, OneFrameGivesOneOpaqueImageWithTheFileFields) {
    TempDir dir;
    Frame frame(size_t(40) * 30 * 4);
    testing::fill(frame, 0xFF2080F8u);
    ClipFile clip = clipOf({frame}, 40, 30, 125);
    RunResult run = convert(clip, "out.gif");
    EXPECT_TRUE(run.done);
    EXPECT_TRUE(run.written);
    EXPECT_EQ(run.stages, (std::vector<ConversionStage>{
                              ConversionStage::PrepareFrames, ConversionStage::MatchColours,
                              ConversionStage::Minimise, ConversionStage::SaveGif}));

    GifDump gif = testing::readGif("out.gif");
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.version, "GIF89a");
    EXPECT_EQ(gif.width, 40);
    EXPECT_EQ(gif.height, 30);
    EXPECT_EQ(gif.globalColours, 256);
    EXPECT_TRUE(gif.loopForever);
    // Entry 255 is white in the table but is not given to pixels, because that index marks
    // unchanged pixels in later images.
    EXPECT_EQ(gif.palette[255].Red, 255);
    EXPECT_EQ(gif.palette[255].Green, 255);
    EXPECT_EQ(gif.palette[255].Blue, 255);
    ASSERT_EQ(gif.images.size(), 1u);
    const GifDump::Image& image = gif.images[0];
    EXPECT_EQ(image.left, 0);
    EXPECT_EQ(image.top, 0);
    EXPECT_FALSE(image.localTable);
    // GIF delays count hundredths of a second: 125 ms is 12.5 of them and is rounded up to 13.
    EXPECT_EQ(image.delayCs, 13);
    EXPECT_EQ(image.disposal, kDisposalNone);
    EXPECT_EQ(image.transparent, NO_TRANSPARENT_COLOR);
    // Two colours: the frame (its channels on the nearest 15-bit levels) and its darkened band;
    // frame 0 has no white bar.
    const GifColorType& top = gif.palette[image.indexes[0]];
    // Red 0x20 (32) goes to level 4 of 31 and comes back as 4 << 3 | 4 >> 2 = 33; green 0x80 gives
    // 132 and blue 0xF8 gives 247 in the same way.
    EXPECT_EQ((std::array<int, 3>{top.Red, top.Green, top.Blue}),
              (std::array<int, 3>{33, 132, 247}));
    // Index 29 * 40 is the start of the GIF's last line, the bottom row of the band. Darkening by
    // 128 / 255 takes 33, 132 and 247 to 16, 66 and 123.
    const GifColorType& band = gif.palette[image.indexes[29 * 40]];
    EXPECT_EQ((std::array<int, 3>{band.Red, band.Green, band.Blue}),
              (std::array<int, 3>{16, 66, 123}));
    for (uint8_t index : image.indexes)
        EXPECT_LT(index, 2);
}

TEST(ConvertClip, SecondOfTwoIdenticalFramesIsAllTransparent) {
    TempDir dir;
    Frame frame = testing::screenFrame(48, 32, 0);
    ClipFile clip = clipOf({frame, frame}, 48, 32);
    // The white bar differs; everything above the band does not.
    RunResult run = convert(clip, "out.gif");
    ASSERT_TRUE(run.written);
    GifDump gif = testing::readGif("out.gif");
    ASSERT_EQ(gif.images.size(), 2u);
    EXPECT_EQ(gif.images[1].transparent, 255);
    for (size_t p = 0; p < gif.images[1].indexes.size(); ++p) {
        const bool inBar = p / 48 >= 32 - 4 && p / 48 <= 32 - 2 && p % 48 < 24;
        if (!inBar)
            ASSERT_EQ(gif.images[1].indexes[p], 255) << p;
        else
            ASSERT_NE(gif.images[1].indexes[p], 255) << p;
        ASSERT_NE(gif.images[0].indexes[p], 255) << "index 255 is never mapped";
    }
}

// The whole run against the plain algorithm: reference quantiser and per-pixel MapColor over
// the same prepared frames, then the unchanged pixels, compared index for index with the file.
void expectPlainResult(const ClipFile& clip, const std::string& path, int32_t outWidth,
                       int32_t outHeight) {
    // The output is built with the size of frame 0, which the other frames are taken to share.
    const int32_t width = clip.frames[0].width, height = clip.frames[0].height;
    const uint32_t n = static_cast<uint32_t>(clip.frames.size());
    std::vector<Frame> prepared;
    testing::ReferenceQuantizer reference;
    FrameScaler scaler(width, height, outWidth, outHeight);
    for (uint32_t i = 0; i < n; ++i) {
        Frame frame;
        ASSERT_TRUE(DecodeFrame(clip, int32_t(i), frame));
        // The bar is drawn at the clip's own size and scaled along with the picture. Drawing it
        // after scaling would give other pixels and another palette.
        DrawTimeBar(frame.data(), width, height, i, n);
        if (outWidth != width || outHeight != height) {
            Frame scaled(size_t(outWidth) * outHeight * 4);
            scaler.scale(frame.data(), scaled.data());
            frame = scaled;
        }
        // The quantiser takes the height before the width. It has to see the prepared frames in
        // clip order, before the palette is asked for.
        reference.addImage(frame.data(), outHeight, outWidth);
        prepared.push_back(frame);
    }
    uint8_t palette[256][4] = {};
    uint32_t count = 0;
    reference.getPalette(palette, count);

    GifDump gif = testing::readGif(path);
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(gif.width, outWidth);
    ASSERT_EQ(gif.height, outHeight);
    ASSERT_EQ(gif.images.size(), n);
    // Stops at 254, because entry 255 is set apart in the file and does not come from the
    // quantiser.
    for (uint32_t c = 0; c < 255; ++c) {
        ASSERT_EQ(gif.palette[c].Blue, palette[c][0]) << c;
        ASSERT_EQ(gif.palette[c].Green, palette[c][1]) << c;
        ASSERT_EQ(gif.palette[c].Red, palette[c][2]) << c;
    }
    // The index last mapped at each pixel, which is what a viewer still has on the screen there.
    std::vector<uint8_t> shown(size_t(outWidth) * outHeight);
    for (uint32_t i = 0; i < n; ++i) {
        for (int32_t y = 0; y < outHeight; ++y)
            for (int32_t x = 0; x < outWidth; ++x) {
                const uint8_t* pixel = &prepared[i][(size_t(y) * outWidth + x) * 4];
                uint8_t index = reference.mapColor(pixel[2], pixel[1], pixel[0]);
                size_t at = size_t(y) * outWidth + x;
                uint8_t expected = i > 0 && shown[at] == index ? 255 : index;
                // Keeps the mapped index and not the 255 that went into the file. With 7, 7, 7 at
                // one pixel the file holds 7, 255, 255; had 255 been remembered, the third image
                // would wrongly expect 7.
                shown[at] = index;
                // The file's lines run from the top.
                ASSERT_EQ(gif.images[i].indexes[size_t(outHeight - 1 - y) * outWidth + x], expected)
                    << "image " << i << " x " << x << " y " << y;
            }
        EXPECT_EQ(gif.images[i].transparent, i == 0 ? NO_TRANSPARENT_COLOR : 255);
    }
}

// The mix covers small changes from frame to frame, a random frame that changes nearly everything,
// and the return from it. The second run fits 64 x 40 into 32 x 100, which the width limits to 32
// x 20.
TEST(ConvertClip, IndexesAreThoseOfThePlainAlgorithm) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int t = 0; t < 5; ++t)
        frames.push_back(testing::screenFrame(64, 40, t));
    frames.push_back(testing::randomFrame(64, 40, 1));
    frames.push_back(testing::screenFrame(64, 40, 2));
    ClipFile clip = clipOf(frames, 64, 40);
    ASSERT_TRUE(convert(clip, "same.gif").written);
    expectPlainResult(clip, "same.gif", 64, 40);
    ASSERT_TRUE(convert(clip, "half.gif", 32, 100).written);
    expectPlainResult(clip, "half.gif", 32, 20);
}

// No target, the exact size and a larger box must give the same bytes, since frames are not
// enlarged. A box of 25 x 30 halves 50 x 30 to 25 x 15.
TEST(ConvertClip, TargetOfTheFrameSizeOrNoneDoesNotScale) {
    TempDir dir;
    ClipFile clip =
        clipOf({testing::screenFrame(50, 30, 0), testing::screenFrame(50, 30, 1)}, 50, 30);
    ASSERT_TRUE(convert(clip, "none.gif").written);
    ASSERT_TRUE(convert(clip, "equal.gif", 50, 30).written);
    ASSERT_TRUE(convert(clip, "larger.gif", 500, 300).written);
    EXPECT_EQ(testing::ReadFile("none.gif"), testing::ReadFile("equal.gif"));
    EXPECT_EQ(testing::ReadFile("none.gif"), testing::ReadFile("larger.gif"));
    ASSERT_TRUE(convert(clip, "scaled.gif", 25, 30).written);
    GifDump gif = testing::readGif("scaled.gif");
    EXPECT_EQ(gif.width, 25);
    EXPECT_EQ(gif.height, 15);
}

// The indexes may not depend on how the frames are shared out among threads, with or without
// dithering.
TEST(ConvertClip, MappingThreadsDoNotChangeTheResult) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int t = 0; t < 9; ++t)
        frames.push_back(t % 3 ? testing::screenFrame(40, 24, t) : testing::randomFrame(40, 24, t));
    for (uint8_t dither : {0, 1}) {
        std::vector<GifImages> results;
        for (uint32_t threads : {1u, 3u}) {
            // A new quantiser for each thread count, fed the same frames in the same order, so
            // that the two runs differ in nothing but the threads.
            OctreeQuantizer quantizer;
            std::vector<Frame> prepared = frames;
            std::vector<const uint8_t*> pointers;
            for (const Frame& frame : prepared) {
                quantizer.AddImage(frame.data(), 24, 40);
                pointers.push_back(frame.data());
            }
            GifImages images;
            images.images.resize(prepared.size());
            std::atomic<uint8_t> cancel{0};
            std::atomic<float> progress{0};
            // The members are set by position: width 40 comes before height 24 here, the reverse
            // of the order in AddImage above, and the thread count follows.
            MappingJob job{&pointers, &images,   &quantizer, dither,
                           &cancel,   &progress, 0,          uint32_t(prepared.size()),
                           40,        24,        threads,    {}};
            MapFrames(job);
            // Exactly 1, however the frames were divided among the threads.
            EXPECT_EQ(progress.load(), 1.0f);
            results.push_back(std::move(images));
        }
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(results[0].images[i].indexes, results[1].images[i].indexes);
    }
}

// The parameter is the stage whose announcement sets the cancel flag.
class CancelDuring : public ::testing::TestWithParam<ConversionStage> {};

// A cancel writes no file and keeps the earlier GIF; during stage 1 it waits for the worker.
TEST_P(CancelDuring, LeavesTheEarlierGif) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int t = 0; t < 6; ++t)
        frames.push_back(testing::screenFrame(40, 30, t));
    ClipFile clip = clipOf(frames, 40, 30);
    testing::WriteFile("out.gif", "earlier");
    RunResult run = convert(clip, "out.gif", 0, 0, 0, GetParam());
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(run.written);
    EXPECT_EQ(testing::ReadFile("out.gif"), "earlier");
    EXPECT_FALSE(std::filesystem::exists("out.gif.part"));
    ASSERT_FALSE(run.stages.empty());
    // A cancel in PrepareFrames still sees MatchColours announced, because the run first waits for
    // its worker; in the later stages the run goes no further than the one cancelled. The
    // comparison relies on the enumerators standing in the order of the stages.
    EXPECT_EQ(run.stages.back(), std::max(GetParam(), ConversionStage::MatchColours));
}

INSTANTIATE_TEST_SUITE_P(Stages, CancelDuring,
                         ::testing::Values(ConversionStage::PrepareFrames,
                                           ConversionStage::MatchColours, ConversionStage::Minimise,
                                           ConversionStage::SaveGif));

// The folder does not exist, so the run stops before Minimise and SaveGif, but it still sets done,
// as whoever waits for the run needs.
TEST(ConvertClip, UnwritablePathWritesNothingAndEnds) {
    TempDir dir;
    ClipFile clip = clipOf({testing::screenFrame(20, 20, 0)}, 20, 20);
    RunResult run = convert(clip, "missing/out.gif");
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(run.written);
    EXPECT_EQ(run.stages.back(), ConversionStage::MatchColours);
}

TEST(ConvertClip, EmptyOrBrokenClipsEndWithoutFile) {
    TempDir dir;
    ClipFile empty;
    RunResult run = convert(empty, "out.gif");
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(run.written);
    ClipFile huge = clipOf({testing::screenFrame(20, 20, 0)}, 20, 20);
    // A GIF stores its width and height in 16 bits, so 65535 is the limit.
    huge.frames[0].width = 70000; // beyond what a GIF can hold
    EXPECT_FALSE(convert(huge, "out.gif").written);
    EXPECT_FALSE(std::filesystem::exists("out.gif"));
}

// Guards against a damaged head that asks for a huge frame. If the data could unpack to 10000
// pixels, a width of 400 allows a height of 25 (10000 pixels) and refuses 26 (10400).
TEST(ConvertClip, FrameSizeBeyondWhatItsRecordCanHoldIsRefused) {
    TempDir dir;
    ClipFile clip = clipOf({testing::screenFrame(20, 20, 0)}, 20, 20);
    // 15-bit pixels: two bytes each of what frame 0's packed data can unpack to at most.
    const uint64_t pixels = MaxUnpackedBytes(clip.frames[0].packedLength) / 2;
    clip.frames[0].width = 400;
    clip.frames[0].height = int32_t(pixels / 400 + 1);
    RunResult run = convert(clip, "out.gif");
    EXPECT_TRUE(run.done);
    EXPECT_FALSE(run.written);
    EXPECT_FALSE(std::filesystem::exists("out.gif"));
    // Within the bound the record counts as cut short, padded with black.
    clip.frames[0].height = int32_t(pixels / 400);
    EXPECT_TRUE(convert(clip, "out.gif").written);
}

// The lock lets the handler be called from any thread; a report from a helper is then recorded and
// fails the comparison below instead of racing on the vector.
std::mutex g_reportLock;
std::vector<std::thread::id> g_reporters;

void noteReport(ClipDamage damage) {
    std::lock_guard<std::mutex> guard(g_reportLock);
    EXPECT_EQ(damage, ClipDamage::DecodedLength);
    g_reporters.push_back(std::this_thread::get_id());
}

// Frames are decoded on helper threads, but the handler (which the program points at its window)
// hears of damaged records only on the conversion thread.
TEST(ConvertClip, DamagedRecordsAreReportedOnTheConversionThread) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int t = 0; t < 6; ++t)
        frames.push_back(testing::screenFrame(24, 16, t));
    ClipFile clip = clipOf(frames, 24, 16);
    for (size_t i : {1, 3, 4})
        clip.frames[i].rawLength += 2; // more than the data unpacks to
    g_reporters.clear();
    // The old handler goes back before the first ASSERT, since a failing ASSERT leaves the test at
    // once and would keep noteReport installed.
    ClipDamageHandler previous = SetClipDamageHandler(noteReport);
    RunResult run = convert(clip, "out.gif");
    SetClipDamageHandler(previous);
    EXPECT_TRUE(run.written);
    // One report for each of the three altered records, none for the intact ones.
    ASSERT_EQ(g_reporters.size(), 3u);
    // convert calls ConvertClip directly, so the conversion thread is the one running this test.
    for (std::thread::id reporter : g_reporters)
        EXPECT_EQ(reporter, std::this_thread::get_id());
}

// Each allocation of a small run fails in turn, alone or with every later one. Whichever it is
// (on the conversion thread, a helper, or a thread being started), the run ends without ending
// the process: done is set, and the file is either exactly that of an undisturbed run or not
// written at all, the earlier GIF left as it was.
TEST(ConvertClip, RunningOutOfMemoryAnywhereEndsTheRunCleanly) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int t = 0; t < 4; ++t)
        frames.push_back(t == 2 ? testing::randomFrame(32, 24, 5)
                                : testing::screenFrame(32, 24, t));
    ClipFile clip = clipOf(frames, 32, 24);
    struct Setting {
        uint32_t targetWidth;
        uint8_t dither;
    };
    for (Setting setting : {Setting{0, 1}, Setting{20, 0}}) { // dithering; scaling
        // The file to compare with has to come from the same settings, with no allocation failing.
        ASSERT_TRUE(convert(clip, "out.gif", setting.targetWidth, 100, setting.dither).written);
        const std::string undisturbed = testing::ReadFile("out.gif");
        for (testing::FailureMode mode :
             {testing::FailureMode::Once, testing::FailureMode::FromThenOn}) {
            int failedRuns = 0, recoveredRuns = 0;
            // granted is the number of allocations let through before the failure: 0 fails the
            // first, 1 the second, and so on. The loop ends with the first run that finishes
            // before its failure comes up.
            for (int64_t granted = 0;; ++granted) {
                // Written anew each round, because a round that recovered has replaced it with a
                // real GIF.
                testing::WriteFile("out.gif", "earlier");
                std::atomic<uint8_t> done{0}, cancel{0}, written{0};
                // The job is set up here and not through convert, whose list of stages would
                // allocate memory during the run and could be the one to fail.
                ConversionJob job;
                job.clip = &clip;
                job.outputPath = "out.gif";
                job.done = &done;
                job.cancel = &cancel;
                job.written = &written;
                job.dither = setting.dither;
                job.targetWidth = setting.targetWidth;
                job.targetHeight = 100;
                // Armed just before the run and disarmed right after it, so that building the job
                // and the trace text below cannot use up the count or fail.
                testing::ArmAllocationFailure(granted, mode);
                ConvertClip(job);
                const bool injected = testing::DisarmAllocationFailure();
                SCOPED_TRACE("allocation " + std::to_string(granted));
                ASSERT_EQ(done.load(), 1);
                ASSERT_FALSE(std::filesystem::exists("out.gif.part"));
                // No third outcome is allowed: a shortened or differing file would match neither
                // text.
                ASSERT_EQ(testing::ReadFile("out.gif"), written ? undisturbed : "earlier");
                if (!injected) {
                    EXPECT_TRUE(written) << "every allocation was granted";
                    break;
                }
                ++(written ? recoveredRuns : failedRuns);
            }
            EXPECT_GT(failedRuns, 0);
            // If every later allocation fails as well, no run has to recover, so a recovery is
            // demanded only for the single failure.
            if (mode == testing::FailureMode::Once) {
                EXPECT_GT(recoveredRuns, 0) << "a thread that cannot start leaves fewer threads";
            }
        }
    }
}

TEST(ConvertClip, FileFollowsTheUmask) {
    TempDir dir;
    ClipFile clip = clipOf({testing::screenFrame(20, 20, 0)}, 20, 20);
    // With umask 022, the usual 0666 for new files becomes 0644. A temporary file created as 0600
    // and renamed into place would fail here.
    mode_t previous = umask(022);
    ASSERT_TRUE(convert(clip, "out.gif").written);
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat("out.gif", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// The memory areas the process has advised to be backed by huge pages.
int hugePageAreas() {
    std::ifstream maps("/proc/self/smaps");
    int count = 0;
    // smaps has one VmFlags line for each mapping, with two-letter flags between spaces. The added
    // space lets hg match when it is the last on the line.
    for (std::string line; std::getline(maps, line);)
        if (line.rfind("VmFlags:", 0) == 0 && (line + " ").find(" hg ") != std::string::npos)
            ++count;
    return count;
}

// Keeps the compiler from leaving out an allocation whose block is never used.
void* volatile g_keptBlock = nullptr;

TEST(ConvertClip, RunLeavesNoHugePageAdviceOnTheHeap) {
    TempDir dir;
    std::vector<Frame> frames;
    for (int32_t t = 0; t < 8; ++t)
        frames.push_back(testing::screenFrame(480, 270, t));
    ClipFile clip = clipOf(frames, 480, 270);
    // Freeing a mapped 30 MB block raises the allocator's mapping threshold to 30 MB, as a long
    // session's blocks do: the run's 4 MB of pixels would then come from the heap, whose pages
    // would keep the advice (and cost a huge page per small block) long after the run.
    g_keptBlock = std::malloc(size_t(30) << 20);
    std::free(g_keptBlock);
    // Compared with a count taken just before the run, because the process may already have such
    // areas of its own. Fewer afterwards is fine, more is not.
    const int before = hugePageAreas();
    ASSERT_TRUE(convert(clip, "out.gif").written);
    EXPECT_LE(hugePageAreas(), before);
}

// The size comes from the first record, 8 x 8, while the second holds only 8 x 4 pixels. Its data
// fills the bottom four rows, so the top four have none and must come out black, not as leftovers
// of the frame before.
TEST(ConvertClip, ShortFrameDataCountsAsBlack) {
    TempDir dir;
    Frame white(size_t(8) * 8 * 4);
    testing::fill(white, 0xFFFFFFFFu);
    Frame half(size_t(8) * 4 * 4);
    testing::fill(half, 0xFFFFFFFFu);
    ASSERT_TRUE(testing::writeClip("in.clip", {white}, 8, 8));
    ASSERT_TRUE(testing::writeClip("half.clip", {half}, 8, 4));
    // A clip is nothing but records in a row, so joining two files gives a clip of two frames.
    std::string bytes = testing::ReadFile("in.clip") + testing::ReadFile("half.clip");
    testing::WriteFile("in.clip", bytes);
    ClipFile clip;
    ASSERT_TRUE(LoadClip("in.clip", clip));
    ASSERT_EQ(clip.frames.size(), 2u);
    ASSERT_TRUE(convert(clip, "out.gif").written);
    GifDump gif = testing::readGif("out.gif");
    ASSERT_EQ(gif.images.size(), 2u);
    for (size_t p = 0; p < 3 * 8; ++p) { // the top lines of frame 1 were never recorded
        // The three lines looked at lie above the time bar's band, so their black comes from the
        // missing data alone.
        const GifColorType& colour = gif.palette[gif.images[1].indexes[p]];
        EXPECT_EQ(colour.Red + colour.Green + colour.Blue, 0) << p;
    }
}

// Straight out of the mapping, before unchanged pixels become 255, no image may hold index 255:
// in the file a 255 in a later image would pass for "unchanged".
TEST(ConvertClip, DitheringKeepsIndex255Free) {
    std::vector<Frame> frames = {testing::randomFrame(64, 48, 1), testing::randomFrame(64, 48, 2)};
    Frame whites(size_t(64) * 48 * 4);
    testing::fill(whites, 0xFFFFFFFFu); // entry 255 is white: the nearest colour it may not be
    frames.push_back(whites);
    OctreeQuantizer quantizer;
    std::vector<const uint8_t*> pointers;
    for (const Frame& frame : frames) {
        quantizer.AddImage(frame.data(), 48, 64);
        pointers.push_back(frame.data());
    }
    GifImages images;
    images.images.resize(frames.size());
    std::atomic<uint8_t> cancel{0};
    // Set by position: dithering on, no progress to report, frames 0 to 3, width 64, height 48 and
    // two threads.
    MappingJob job{&pointers, &images, &quantizer, 1, &cancel, nullptr, 0, 3, 64, 48, 2, {}};
    ASSERT_TRUE(MapFrames(job));
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_EQ(images.images[i].indexes.size(), size_t(64) * 48);
        for (uint8_t index : images.images[i].indexes)
            ASSERT_NE(index, 255) << "image " << i;
    }
}

TEST(DitherFrame, DiffusesTheErrorAgainstThePalette) {
    // Palette black and white; grey 128 dithers to about half white pixels.
    uint8_t palette[256][4] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    Frame grey(size_t(32) * 32 * 4);
    testing::fill(grey, 0xFF808080u);
    // 9 is not an index DitherFrame may give here, so a pixel it skipped fails the check for at
    // most 1.
    std::vector<uint8_t> indexes(32 * 32, 9);
    DitherFrame(grey.data(), 32, 32, palette, 2, indexes.data());
    int whites = 0;
    for (uint8_t index : indexes) {
        ASSERT_LE(index, 1);
        whites += index;
    }
    // The expected share is 128 / 255, about half; the bounds allow 40 to 60 percent of the 1024
    // pixels.
    EXPECT_GT(whites, 32 * 32 * 4 / 10);
    EXPECT_LT(whites, 32 * 32 * 6 / 10);
    // The top-left pixel is first: 128 is nearer to white; its error (-127) goes right and down.
    EXPECT_EQ(indexes[31 * 32], 1);
    // The neighbour's 128, less its share of the 127, falls below the middle and takes black. Rows
    // are stored from the bottom, which puts the top row at index 31 * 32.
    EXPECT_EQ(indexes[31 * 32 + 1], 0);
}

// find must give the same index as search, not merely an equally near colour, so ties have to be
// settled alike. The fixed seed repeats the same palettes and colours in each run.
TEST(NearestColour, FindsWhatAFullSearchFinds) {
    std::mt19937 random(11);
    for (uint32_t count : {1u, 2u, 17u, 255u}) {
        uint8_t palette[256][4] = {};
        // Every third entry has the low three bits of its channels cleared, which puts it on
        // multiples of 8; the others may lie anywhere.
        for (uint32_t i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c)
                palette[i][c] = uint8_t(i % 3 == 0 ? random() & 0xF8 : random());
        NearestColour nearest(palette, count);
        for (int i = 0; i < 100000; ++i) {
            int red = random() & 255, green = random() & 255, blue = random() & 255;
            ASSERT_EQ(nearest.find(red, green, blue), nearest.search(red, green, blue));
        }
    }
}

TEST(WriteGif, FailsOnAMissingImageOrAFullDisk) {
    GifImages images;
    images.width = 4;
    images.height = 2;
    images.images.resize(2);
    images.images[0].indexes.assign(8, 1);
    std::FILE* sink = std::fopen("/dev/null", "wb");
    ASSERT_NE(sink, nullptr);
    // The second image has no indexes where 4 x 2 = 8 are needed, so the writer must refuse it.
    EXPECT_FALSE(WriteGif(images, sink)) << "image 1 was never mapped";
    images.images[1].indexes.assign(8, 2);
    EXPECT_TRUE(WriteGif(images, sink));
    std::fclose(sink);
    // Writing to /dev/full fails with "no space left". So small a GIF may sit in the stream's
    // buffer until a flush, so the writer has to notice that error too. Where the device cannot be
    // opened, this part is skipped.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        EXPECT_FALSE(WriteGif(images, full));
        std::fclose(full);
    }
}

} // namespace
} // namespace vp

namespace vp {
namespace {

// Images coded side by side give the bytes of one encoder coding them in turn.
TEST(WriteGif, ThreadsWriteTheSameBytes) {
    testing::TempDir dir;
    GifImages images;
    images.width = 37;
    images.height = 23;
    std::mt19937 random(3);
    for (int i = 0; i < 30; ++i) {
        GifImage image;
        image.delayCs = uint32_t(i);
        image.transparent = i > 0;
        // Every third image is noise, which packs badly, and the others have runs of 50 equal
        // indexes, so the coded images differ in length and a wrong order or join would change the
        // bytes.
        for (int p = 0; p < 37 * 23; ++p)
            image.indexes.push_back(i % 3 == 0 ? uint8_t(random()) : uint8_t(p / 50 + i));
        images.images.push_back(std::move(image));
    }
    std::string bytes[3];
    // One thread is the reference; 2 and 5 share the 30 images out in different ways.
    uint32_t threads[3] = {1, 2, 5};
    for (int k = 0; k < 3; ++k) {
        std::FILE* file = std::fopen("out.gif", "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(WriteGif(images, file, nullptr, nullptr, threads[k]));
        std::fclose(file);
        bytes[k] = testing::ReadFile("out.gif");
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    EXPECT_EQ(bytes[0], bytes[2]);
    // The file on disk is now the one from five threads. Reading it back shows that the equal
    // bytes are also a complete GIF.
    EXPECT_EQ(testing::readGif("out.gif").images.size(), 30u);
}

} // namespace
} // namespace vp

namespace vp {
namespace {

// 64 to 20 is a factor of 3.2, so source pixels are split between output pixels; a flat colour
// shows whether the weights still add up to one.
TEST(FrameScaler, FlatColourStaysAndEdgesAverage) {
    Frame flat(size_t(64) * 48 * 4);
    testing::fill(flat, 0x00123456u); // the fourth byte comes out 255 whatever it was
    FrameScaler scaler(64, 48, 20, 15);
    ASSERT_TRUE(scaler.valid());
    Frame scaled(size_t(20) * 15 * 4);
    scaler.scale(flat.data(), scaled.data());
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(testing::pixelAt(scaled, 20, x, y), 0xFF123456u) << x << "," << y;

    // Black and white columns one pixel wide average to grey when halved.
    Frame stripes(size_t(64) * 48 * 4);
    // The width is even, so p % 2 is the same in each row and gives columns, not a chequered
    // pattern.
    for (int32_t p = 0; p < 64 * 48; ++p) {
        uint32_t colour = (p % 2) ? 0xFFFFFFFFu : 0xFF000000u;
        std::memcpy(&stripes[size_t(p) * 4], &colour, 4);
    }
    FrameScaler halve(64, 48, 32, 24);
    Frame half(size_t(32) * 24 * 4);
    halve.scale(stripes.data(), half.data());
    // Taken from the middle, away from the borders, where half black and half white make 127.5;
    // the tolerance leaves room for the filter and its rounding.
    uint32_t middle = testing::pixelAt(half, 32, 16, 12);
    EXPECT_NEAR(int(middle & 0xFF), 128, 8);
    EXPECT_EQ(middle >> 24, 0xFFu);
}

} // namespace
} // namespace vp
