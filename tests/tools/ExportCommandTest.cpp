// vorplex-gif convert --format and export end to end: the built tool run on a clip and a GIF made
// by the test, its files read back by FFmpeg and libwebp.
#include "gifmaking/ClipFile.h"
#include "tests/gifmaking/ExportReadBack.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vp {
namespace {

using testing::RunTool;
using testing::TempDir;

// A work of 8 frames of 125 ms: its clip and its GIF.
void makeWork() {
    std::vector<testing::Frame> frames;
    for (int32_t t = 0; t < 8; ++t)
        frames.push_back(testing::screenFrame(96, 64, t * 3));
    ASSERT_TRUE(testing::writeClip("work.clip", frames, 96, 64, 125));
    ASSERT_TRUE(testing::writeClip("gif.clip", frames, 96, 64, 125));
    ASSERT_TRUE(testing::convertClipToGif("gif.clip", "work.gif"));
}

TEST(ExportCommand, WritesEachFormatFromTheClipAndFromTheGif) {
    TempDir dir;
    makeWork();
    ASSERT_EQ(RunTool({"convert", "--format", "mp4", "--mega", "2", "work.clip", "a.mp4"}), 0);
    ASSERT_EQ(RunTool({"convert", "--format", "webm", "work.clip", "a.webm"}), 0);
    ASSERT_EQ(RunTool({"export", "--format", "webp", "work.gif", "b.webp"}), 0);
    ASSERT_EQ(RunTool({"export", "--format", "apng", "--mega", "100", "work.gif", "b.png"}), 0);
    // --format gif is the ordinary conversion.
    ASSERT_EQ(RunTool({"convert", "--format", "gif", "work.clip", "a.gif"}), 0);
    for (const char* path : {"a.mp4", "a.webm", "b.png"}) {
        SCOPED_TRACE(path);
        const testing::ReadBack read = testing::ReadWithFfmpeg(path);
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.startsMs.size(), 8u);
        EXPECT_EQ(read.width, 96);
    }
    const testing::ReadBack webp = testing::ReadWebp("b.webp");
    ASSERT_TRUE(webp.ok);
    EXPECT_EQ(webp.startsMs.size(), 8u);
    EXPECT_TRUE(testing::readGif("a.gif").ok);
}

TEST(ExportCommand, RefusesBadUsageWithTwoAndBadInputWithOne) {
    TempDir dir;
    makeWork();
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"export", "--format", "mkv", "work.gif", "out"}, 2},
        {{"export", "--mega", "101", "--format", "mp4", "work.gif", "out"}, 2},
        {{"export", "--mega", "0", "--format", "mp4", "work.gif", "out"}, 2},
        {{"export", "work.gif", "out"}, 2},
        {{"export", "--format", "mp4", "work.gif"}, 2},
        {{"convert", "--format", "webm", "--best", "work.clip", "out"}, 2},
        {{"export", "--format", "mp4", "missing.gif", "out"}, 1},
        {{"export", "--format", "webp", "work.clip", "out"}, 1}, // a clip is no GIF
        {{"convert", "--format", "mp4", "work.clip", "no/such/folder/out"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        EXPECT_EQ(RunTool(c.args), c.status);
        EXPECT_FALSE(std::filesystem::exists("out"));
    }
}

// A disk that fills while the video is written: status 1, and no file at the output or beside it.
TEST(ExportCommand, AFullDiskLeavesNothingBehind) {
    TempDir dir;
    makeWork();
    for (const char* format : {"mp4", "webm", "webp", "apng"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(RunTool({"convert", "--format", format, "work.clip", "out"}, 600), 1);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"work.clip", "work.gif"}));
    }
}

} // namespace
} // namespace vp
