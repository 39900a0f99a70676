/*
 * Exports a short clip to each format and checks that the file, read back, shows the same frames
 * at the same times. writeMovingClip makes the source, ExportWork converts it, readBack picks the
 * reader for the format, and startsOf gives the times to expect. One test body runs once per
 * FormatCase and finally lists its folder to find leftovers.
 */
#include "gifmaking/ConvertClip.h"
#include "gifmaking/ExportVideo.h"
#include "gifmaking/ExportWork.h"
#include "tests/gifmaking/ExportReadBack.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vp {
namespace {

using testing::Frame;
using testing::ReadBack;
using testing::TempDir;

// Uneven delays, so that a constant frame rate anywhere would show.
const std::vector<int32_t> kDelaysMs = {125, 250, 80, 125, 300, 125, 100, 200, 125, 150};

// A clip of a desktop whose window moves in every frame, each frame with its own delay.
bool writeMovingClip(const std::string& path, int32_t width, int32_t height,
                     const std::vector<int32_t>& delaysMs) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = true;
    for (size_t i = 0; i < delaysMs.size(); ++i) {
        // Each record is written from a fresh store holding one frame, always at index 0; the
        // picture differs through the third argument of screenFrame, which grows by 4 per frame.
        FrameStore store(1);
        store.frames[0].width = width;
        store.frames[0].height = height;
        store.frames[0].delayMs = delaysMs[i];
        store.frames[0].pixels = testing::screenFrame(width, height, int32_t(i) * 4);
        // The write stands before "&& ok" so that it still runs after an earlier record failed,
        // while the failure is kept.
        ok = WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15) && ok;
    }
    // Closing comes first so that the file is closed even when a record failed; it also flushes,
    // so a late write error counts as failure.
    return std::fclose(file) == 0 && ok;
}

// Sums the delays before each frame: {125, 250, 80} gives {0, 125, 375}. The last delay is not
// part of the result, so a caller that needs the end adds it.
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
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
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
    ASSERT_TRUE(writeMovingClip(clip, 320, 200, kDelaysMs));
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
    EXPECT_EQ(read.width, 320);
    EXPECT_EQ(read.height, 200);
    EXPECT_EQ(outcome.width, 320);
    EXPECT_EQ(outcome.height, 200);
    EXPECT_EQ(outcome.frames, int32_t(kDelaysMs.size()));
    EXPECT_EQ(outcome.fileBytes, std::filesystem::file_size(job.outputPath));
    EXPECT_LT(outcome.fileBytes, job.limitBytes);
    if (c.format == ExportFormat::Mp4 || c.format == ExportFormat::WebM) {
        EXPECT_EQ(read.pixelFormat, "yuv420p");
    }

    // A GIF keeps hundredths of a second; every other format keeps the milliseconds.
    std::vector<int32_t> expectedDelays = kDelaysMs;
    // The tolerance is one unit of the format's clock: 1 ms, or 10 ms for GIF.
    double tickMs = 1;
    if (c.format == ExportFormat::Gif) {
        for (int32_t& delay : expectedDelays)
            delay = int32_t(GifDelayCs(delay)) * 10;
        tickMs = 10;
    }
    const std::vector<double> expected = startsOf(expectedDelays);
    ASSERT_EQ(read.startsMs.size(), expected.size());
    // Starts are compared relative to the first frame, because a container's timestamps need not
    // begin at zero.
    const double origin = read.startsMs[0];
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(read.startsMs[i] - origin, expected[i], tickMs) << "frame " << i;
    // An end of 0 means the reader found none. For the formats that keep milliseconds the expected
    // end is the last start plus the last delay, 1430 + 150 = 1580.
    if (read.endMs > 0 && c.format != ExportFormat::Mp4 && c.format != ExportFormat::WebM) {
        EXPECT_NEAR(read.endMs, expected.back() + expectedDelays.back(), tickMs);
    }

    // Progress may repeat a value but not fall, and it must finish at exactly 100.
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_EQ(
        filesIn(dir.path()),
        (std::vector<std::string>{"out" + std::string(ExportExtension(c.format)), "work.clip"}));
}

// The codec strings must equal what the readers report, which for MP4, WebM and APNG is the name
// of FFmpeg's decoder. The lambda names each case after its format; GoogleTest needs these names
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EachFormat, ExportFormats,
    ::testing::Values(FormatCase{ExportFormat::Mp4, "h264"}, FormatCase{ExportFormat::WebM, "vp9"},
                      FormatCase{ExportFormat::WebP, "webp"},
                      FormatCase{ExportFormat::Apng, "apng"}, FormatCase{ExportFormat::Gif, "gif"}),
    [](const auto& info) { return std::string(ExportFormatName(info.param.format)); });

} // namespace
} // namespace vp
