#include "gifmaking/ConvertClip.h"
#include "gifmaking/ExportVideo.h"
#include "gifmaking/ExportWork.h"
#include "gifmaking/GifDelayPlan.h"
#include "tests/gifmaking/ExportReadBack.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

namespace vp {
namespace {

using testing::Frame;
using testing::ReadBack;
using testing::TempDir;

// Uneven delays, so that a constant frame rate anywhere would show.
const std::vector<int32_t> kDelaysMs = {125, 250, 80, 125, 300, 125, 100, 200, 125, 150};

// A clip of `paint`'s frames, each with its own delay.
template <typename Paint>
bool writeClipOf(const std::string& path, int32_t width, int32_t height,
                 const std::vector<int32_t>& delaysMs, Paint paint) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = true;
    for (size_t i = 0; i < delaysMs.size(); ++i) {
        FrameStore store(1);
        store.frames[0].width = width;
        store.frames[0].height = height;
        store.frames[0].delayMs = delaysMs[i];
        store.frames[0].pixels = paint(int32_t(i));
        ok = WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15) && ok;
    }
    return std::fclose(file) == 0 && ok;
}

// A desktop whose window moves in every frame.
bool writeMovingClip(const std::string& path, int32_t width, int32_t height,
                     const std::vector<int32_t>& delaysMs) {
    return writeClipOf(path, width, height, delaysMs,
                       [&](int32_t i) { return testing::screenFrame(width, height, i * 4); });
}

// Frames that no encoder squeezes much: noise, 125 ms each.
bool writeNoisyClip(const std::string& path, int32_t width, int32_t height, int32_t frames) {
    return writeClipOf(
        path, width, height, std::vector<int32_t>(size_t(frames), 125),
        [&](int32_t i) { return testing::randomFrame(width, height, uint32_t(i) + 1); });
}

std::vector<double> startsOf(const std::vector<int32_t>& delaysMs) {
    std::vector<double> starts;
    double at = 0;
    for (int32_t delay : delaysMs) {
        starts.push_back(at);
        at += delay;
    }
    return starts;
}

ReadBack readBack(ExportFormat format, const std::string& path) {
    switch (format) {
    case ExportFormat::WebP:
        return testing::ReadWebp(path);
    case ExportFormat::Gif:
        return testing::ReadGifTimes(path);
    default:
        return testing::ReadWithFfmpeg(path);
    }
}

// Nothing but the files a test put there: no partial output, no file of the export's own.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct FormatCase {
    ExportFormat format;
    const char* codec; // FFmpeg's or the reader's name of what was decoded
};

class ExportFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportFormats, KeepsEveryFrameAtItsOwnTimeAndTheWholePictureWhenItFits) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string clip = dir.file("work.clip");
    // Odd sides: video keeps the largest even size within them, the pictures keep them.
    ASSERT_TRUE(writeMovingClip(clip, 321, 201, kDelaysMs));
    ExportJob job;
    job.clipPath = clip;
    job.outputPath = dir.file(std::string("out") + std::string(ExportExtension(c.format)));
    job.format = c.format;
    std::vector<int32_t> percents;
    job.onProgress = [&](int32_t percent) { percents.push_back(percent); };

    const ExportOutcome outcome = ExportWork(job);
    ASSERT_TRUE(outcome.ok()) << outcome.error;

    const ReadBack read = readBack(c.format, job.outputPath);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.codec, c.codec);
    const bool video = c.format == ExportFormat::Mp4 || c.format == ExportFormat::WebM;
    EXPECT_EQ(read.width, video ? 320 : 321);
    EXPECT_EQ(read.height, video ? 200 : 201);
    EXPECT_EQ(outcome.width, read.width);
    EXPECT_EQ(outcome.height, read.height);
    EXPECT_EQ(outcome.frames, int32_t(kDelaysMs.size()));
    EXPECT_EQ(outcome.fileBytes, std::filesystem::file_size(job.outputPath));
    EXPECT_LT(outcome.fileBytes, job.limitBytes);
    if (video) {
        EXPECT_EQ(read.pixelFormat, "yuv420p");
    }
    if (c.format == ExportFormat::Mp4) {
        // The index comes before the pictures, so a browser plays the file while it loads.
        const std::string bytes = testing::ReadFile(job.outputPath);
        ASSERT_NE(bytes.find("moov"), std::string::npos);
        EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    }

    // A GIF keeps hundredths of a second; every other format keeps the milliseconds.
    std::vector<int32_t> expectedDelays = kDelaysMs;
    double tickMs = 1;
    if (c.format == ExportFormat::Gif) {
        GifDelayPlan plan;
        for (int32_t& delay : expectedDelays)
            delay = int32_t(plan.nextCs(delay)) * 10;
        tickMs = 10;
    }
    const std::vector<double> expected = startsOf(expectedDelays);
    ASSERT_EQ(read.startsMs.size(), expected.size());
    const double origin = read.startsMs[0];
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(read.startsMs[i] - origin, expected[i], tickMs) << "frame " << i;
    if (read.endMs > 0 && c.format != ExportFormat::Mp4 && c.format != ExportFormat::WebM) {
        EXPECT_NEAR(read.endMs, expected.back() + expectedDelays.back(), tickMs);
    }

    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(
        filesIn(dir.path()),
        (std::vector<std::string>{"out" + std::string(ExportExtension(c.format)), "work.clip"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachFormat, ExportFormats,
    ::testing::Values(FormatCase{ExportFormat::Mp4, "h264"}, FormatCase{ExportFormat::WebM, "vp9"},
                      FormatCase{ExportFormat::WebP, "webp"},
                      FormatCase{ExportFormat::Apng, "apng"}, FormatCase{ExportFormat::Gif, "gif"}),
    [](const auto& info) { return std::string(ExportFormatName(info.param.format)); });

class ExportShrinking : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportShrinking, ShrinksThePictureUntilTheFileIsBelowTheTarget) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string clip = dir.file("work.clip");
    ASSERT_TRUE(writeNoisyClip(clip, 480, 300, 8));
    ExportJob job;
    job.clipPath = clip;
    job.outputPath = dir.file("out");
    job.format = c.format;
    // Video keeps the whole picture at a lower quality as long as the bits per pixel allow it: its
    // target is set where they no longer do.
    const bool video = c.format == ExportFormat::Mp4 || c.format == ExportFormat::WebM;
    job.limitBytes = video ? 12 * 1024 : 60 * 1024;

    const ExportOutcome outcome = ExportWork(job);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    const ReadBack read = readBack(c.format, job.outputPath);
    ASSERT_TRUE(read.ok);
    EXPECT_LT(std::filesystem::file_size(job.outputPath), job.limitBytes);
    EXPECT_EQ(read.startsMs.size(), 8u);
    EXPECT_LT(read.width, 480);
    EXPECT_EQ(read.width, outcome.width);
    EXPECT_EQ(read.height, outcome.height);
    // The proportions stay those of the frames (video sides are even: one pixel of slack).
    EXPECT_NEAR(double(read.height), read.width * 300.0 / 480.0, 2.0);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, ExportShrinking,
                         ::testing::Values(FormatCase{ExportFormat::Mp4, "h264"},
                                           FormatCase{ExportFormat::WebM, "vp9"},
                                           FormatCase{ExportFormat::WebP, "webp"},
                                           FormatCase{ExportFormat::Apng, "apng"}),
                         [](const auto& info) {
                             return std::string(ExportFormatName(info.param.format));
                         });

// A screen recording of 6 s at full HD fits 1 MB as H.264 at most of its width (as a GIF it
// would shrink to a fraction of it).
TEST(ExportVideo, FullHdRecordingOfSixSecondsKeepsMostOfItsWidthAtOneMegabyte) {
    TempDir dir;
    const std::string clip = dir.file("work.clip");
    std::vector<int32_t> delays(48, 125);
    ASSERT_TRUE(writeMovingClip(clip, 1920, 1080, delays));
    ExportJob job;
    job.clipPath = clip;
    job.outputPath = dir.file("out.mp4");
    job.format = ExportFormat::Mp4;
    job.limitBytes = uint64_t{1} << 20;

    const ExportOutcome outcome = ExportWork(job);
    ASSERT_TRUE(outcome.ok()) << outcome.error;
    const ReadBack read = testing::ReadWithFfmpeg(job.outputPath);
    ASSERT_TRUE(read.ok);
    EXPECT_GE(read.width, 1280);
    EXPECT_EQ(read.startsMs.size(), 48u);
    EXPECT_LT(std::filesystem::file_size(job.outputPath), job.limitBytes);
}

TEST(PlanVideo, ShrinksOnlyWhereTheBitsPerPixelWouldNoLongerServe) {
    // Plenty of bits: the frames' own size, even sides.
    VideoPlan plan = PlanVideo(ExportFormat::Mp4, 1921, 1081, 48, 6000, 8e6);
    EXPECT_EQ(plan.width, 1920);
    EXPECT_EQ(plan.height, 1080);
    EXPECT_EQ(plan.bitRate, int64_t(8e6 / 6));
    // More than a frame can use: the bit rate stops where frames are as good as lossless.
    plan = PlanVideo(ExportFormat::Mp4, 320, 200, 48, 6000, 800e6);
    EXPECT_EQ(plan.width, 320);
    EXPECT_EQ(plan.bitRate, int64_t(320 * 200 * 48 * kMostBitsPerPixel / 6));
    // A minute at the same budget: the picture gives way, in proportion.
    plan = PlanVideo(ExportFormat::Mp4, 1920, 1080, 480, 60000, 8e6);
    EXPECT_LT(plan.width, 1280);
    EXPECT_GT(plan.width, 320);
    EXPECT_NEAR(plan.height, plan.width * 1080.0 / 1920.0, 2.0);
    EXPECT_EQ(plan.width % 2, 0);
    // No bits, or too few for a picture anyone could read: no plan.
    EXPECT_FALSE(PlanVideo(ExportFormat::WebM, 1920, 1080, 48, 6000, -1).ok());
    EXPECT_FALSE(PlanVideo(ExportFormat::WebM, 1920, 1080, 4800, 600000, 1e5).ok());
}

class ExportCancel : public ::testing::TestWithParam<FormatCase> {};

// Raised at the first progress, the cancel stops the export before its end: the old file at the
// output stays as it was, and nothing of the export's is left beside it.
TEST_P(ExportCancel, LeavesTheOldOutputAndNothingElse) {
    const FormatCase& c = GetParam();
    TempDir dir;
    const std::string clip = dir.file("work.clip");
    ASSERT_TRUE(writeNoisyClip(clip, 320, 200, 12));
    testing::WriteFile(dir.file("out"), "old");
    std::atomic<uint8_t> cancel{0};
    ExportJob job;
    job.clipPath = clip;
    job.outputPath = dir.file("out");
    job.format = c.format;
    job.limitBytes = 30 * 1024; // several passes for the pictures, retries for video
    job.cancel = &cancel;
    job.onProgress = [&](int32_t) { cancel = 1; };

    const ExportOutcome outcome = ExportWork(job);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(testing::ReadFile(dir.file("out")), "old");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"out", "work.clip"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachFormat, ExportCancel,
    ::testing::Values(FormatCase{ExportFormat::Mp4, "h264"}, FormatCase{ExportFormat::WebM, "vp9"},
                      FormatCase{ExportFormat::WebP, "webp"},
                      FormatCase{ExportFormat::Apng, "apng"}, FormatCase{ExportFormat::Gif, "gif"}),
    [](const auto& info) { return std::string(ExportFormatName(info.param.format)); });

// Without its clip, a work's frames come from its GIF, at the times the GIF shows them.
TEST(ExportWork, TakesTheFramesOfTheGifWhenTheClipIsGone) {
    TempDir dir;
    ASSERT_TRUE(writeMovingClip(dir.file("work.clip"), 200, 120, kDelaysMs));
    ASSERT_TRUE(testing::convertClipToGif(dir.file("work.clip"), dir.file("work.gif")));
    for (ExportFormat format : {ExportFormat::Mp4, ExportFormat::WebP}) {
        SCOPED_TRACE(std::string(ExportFormatName(format)));
        ExportJob job;
        job.clipPath = dir.file("work.clip"); // removed by the conversion
        job.gifPath = dir.file("work.gif");
        job.outputPath = dir.file("out");
        job.format = format;
        const ExportOutcome outcome = ExportWork(job);
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        const ReadBack read = readBack(format, job.outputPath);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.width, 200);
        std::vector<int32_t> shown = kDelaysMs;
        GifDelayPlan plan;
        for (int32_t& delay : shown)
            delay = int32_t(plan.nextCs(delay)) * 10;
        const std::vector<double> expected = startsOf(shown);
        ASSERT_EQ(read.startsMs.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(read.startsMs[i] - read.startsMs[0], expected[i], 1.0) << "frame " << i;
    }
}

TEST(ExportWork, RefusesAWorkWithoutReadableFramesAndWritesNothing) {
    TempDir dir;
    testing::WriteFile(dir.file("work.gif"), "GIF89a but nothing after it");
    ExportJob job;
    job.gifPath = dir.file("work.gif");
    job.outputPath = dir.file("out.mp4");
    const ExportOutcome outcome = ExportWork(job);
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_FALSE(std::filesystem::exists(job.outputPath));
}

TEST(ExportFormatNames, GoBothWaysAndGiveEachFormatItsExtension) {
    for (ExportFormat format : {ExportFormat::Gif, ExportFormat::Mp4, ExportFormat::WebM,
                                ExportFormat::WebP, ExportFormat::Apng})
        EXPECT_EQ(ExportFormatNamed(ExportFormatName(format)), format);
    EXPECT_EQ(ExportExtension(ExportFormat::Apng), ".png");
    EXPECT_EQ(ExportExtension(ExportFormat::WebM), ".webm");
    EXPECT_FALSE(ExportFormatNamed("mkv"));
    EXPECT_FALSE(ExportFormatNamed(""));
}

// Where the target binds, a video uses most of it: its encoder is told the clip's true length.
TEST(ExportVideo, SpendsMostOfATargetThatBinds) {
    TempDir dir;
    const std::string clip = dir.file("work.clip");
    ASSERT_TRUE(writeMovingClip(clip, 640, 360, std::vector<int32_t>(24, 125)));
    for (ExportFormat format : {ExportFormat::Mp4, ExportFormat::WebM}) {
        SCOPED_TRACE(std::string(ExportFormatName(format)));
        ExportJob job;
        job.clipPath = clip;
        job.outputPath = dir.file("out");
        job.format = format;
        job.limitBytes = 40 * 1024;
        const ExportOutcome outcome = ExportWork(job);
        ASSERT_TRUE(outcome.ok()) << outcome.error;
        EXPECT_LT(outcome.fileBytes, job.limitBytes);
        EXPECT_GT(outcome.fileBytes, job.limitBytes / 2) << outcome.width << "x" << outcome.height;
    }
}

} // namespace
} // namespace vp
