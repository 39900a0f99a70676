// vorplex-gif trim end to end: the built tool run on a GIF and a clip made by the test.
#include "gifmaking/ClipFile.h"
#include "gifmaking/GifAnimation.h"
#include "gifmaking/SizeTargeting.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace vp {
namespace {

using testing::TempDir;

// Status stays -1 when the pipe can't be opened or when the tool is ended by a signal, so neither
// can pass for the 0, 1 or 2 that the tests expect.
struct TrimRun {
    int status = -1;
    std::string out;
    std::string err;
};

TrimRun trim(const std::string& args) {
    TrimRun run;
    // The shell splits args at spaces and sends stderr to a file, because popen with "r" hands
    // back stdout alone.
    const std::string command = std::string(VP_GIF_TOOL) + " trim " + args + " 2>trim-err.txt";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    size_t count;
    // Output is read to its end before pclose: a child blocked on a full pipe would never finish,
    // and closing early could end it with SIGPIPE.
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), count);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read after pclose has waited for the child, so the file holds all it wrote.
    run.err = testing::ReadFile("trim-err.txt");
    return run;
}

// A work of 8 frames of 100 ms (800 ms): its clip and its GIF.
void makeWork() {
    std::vector<testing::Frame> frames;
    for (int32_t t = 0; t < 8; ++t)
        frames.push_back(testing::screenFrame(64, 48, t));
    ASSERT_TRUE(testing::writeClip("work.clip", frames, 64, 48, 100));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("work.clip", clip));
    ConversionJob job;
    // The job only points at the local clip, which has to outlive the ConvertToSize call below.
    job.clip = &clip;
    job.outputPath = "work.gif";
    ASSERT_EQ(ConvertToSize(job, SizeLimitBytes(1), false), SizeVerdict::Finished);
}

TEST(TrimCommand, RefusesBadInputWithStatusOneAndAReason) {
    TempDir dir;
    makeWork();
    testing::WriteFile("text.gif", "hello, not a picture");
    struct Case {
        const char* args;
        const char* says;
    };
    // Several rows sit right at an edge of the 800 ms work: 801 is one past its end, and 800 as a
    // start leaves nothing. The drops 0-500 and 450-800 overlap and cover the whole work only when
    // taken together. The twenty-digit number does not fit in 64 bits, so it must be refused and
    // not wrapped round.
    const Case cases[] = {
        {"--from 0 --to 801 work.gif out.gif", "ends after the work, which lasts 800 ms"},
        {"--from 800 work.gif out.gif", "is empty"},
        {"--from 500 --to 200 work.gif out.gif", "is empty"},
        {"text.gif out.gif", "text.gif is not a GIF"},
        {"work.clip out.gif", "work.clip is not a GIF"},
        {"missing.gif out.gif", "cannot read missing.gif"},
        {"--drop 0-800 work.gif out.gif", "every frame of the range 0-800 ms is dropped"},
        {"--drop 0-500 --drop 450-800 work.gif out.gif", "is dropped"},
        {"--from ten work.gif out.gif", "--from takes a whole number of milliseconds"},
        {"--to -5 work.gif out.gif", "--to takes a whole number of milliseconds"},
        {"--to 99999999999999999999 work.gif out.gif", "--to takes"},
        {"--drop 300 work.gif out.gif", "--drop takes A-B"},
        {"--drop 3-x work.gif out.gif", "--drop takes A-B"},
        {"--drop 500-300 work.gif out.gif", "the dropped stretch 500-300 ms is empty"},
        {"--mega 0 work.gif out.gif", "--mega takes a whole number of MB from 1 to 100"},
        {"--mega 101 work.gif out.gif", "--mega takes a whole number of MB from 1 to 100"},
        {"--mega 2.5 work.gif out.gif", "--mega takes a whole number of MB from 1 to 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        TrimRun run = trim(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists("out.gif"));
    }
    // Wrong usage, here a missing output path and an unknown option, gives 2; a bad value or file
    // in the table above gives 1.
    EXPECT_EQ(trim("work.gif").status, 2);
    EXPECT_EQ(trim("--frm 1 work.gif out.gif").status, 2);
}

TEST(TrimCommand, WritesTheKeptFramesWithTheirDelays) {
    TempDir dir;
    makeWork();
    struct Case {
        const char* args;
        int32_t frames;
        const char* says;
    };
    // In the row with two drops, 100-700 leaves the frames starting at 100, 200, 300, 400, 500 and
    // 600. The drops join into 200-501, and the frame at 500 goes too although only its first
    // millisecond is covered, so 100 and 600 remain: 2 frames, 200 ms. The last row names a clip
    // that is not there; the trim still succeeds and reports the GIF as its source.
    const Case cases[] = {
        {"work.gif out.gif", 8, "kept 8 frames, 800 ms, from the GIF"},
        {"--from 0 --to 100 work.gif out.gif", 1, "kept 1 frames, 100 ms, from the GIF"},
        {"--from 700 --to 800 work.gif out.gif", 1, "kept 1 frames, 100 ms, from the GIF"},
        {"--from 100 --to 700 --drop 200-400 --drop 350-501 --mega 2 work.gif out.gif", 2,
         "kept 2 frames, 200 ms, from the GIF"},
        {"--to 500 --dither --clip work.clip work.gif out.gif", 5,
         "kept 5 frames, 500 ms, from the clip"},
        {"--to 500 --clip gone.clip work.gif out.gif", 5, "kept 5 frames, 500 ms, from the GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Without this, the GIF of the case before could satisfy the checks of a run that wrote
        // nothing.
        std::filesystem::remove("out.gif");
        TrimRun run = trim(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("run 1: box 64x48 -> "), std::string::npos) << run.out;
        GifAnimation animation;
        ASSERT_TRUE(LoadGif("out.gif", 0, 0, 0, 0, animation));
        EXPECT_EQ(animation.frameCount, c.frames);
        // GIF delays count hundredths of a second, so 100 ms is stored exactly and the total has
        // no rounding in it.
        EXPECT_EQ(TotalDuration(animation), c.frames * 100);
    }
    // Over its own GIF: the GIF is read whole before the new one replaces it.
    EXPECT_EQ(trim("--from 400 work.gif work.gif").status, 0);
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("work.gif", 0, 0, 0, 0, animation));
    EXPECT_EQ(animation.frameCount, 4);
}

} // namespace
} // namespace vp
