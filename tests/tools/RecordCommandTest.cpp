// vorplex-gif record on the test display: the clip it writes, stopped by time and by Ctrl+C.
#include "gifmaking/ClipFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <thread>

namespace vp {
namespace {

std::string run(const std::string& args, int& status) {
    std::string out;
    std::FILE* pipe = popen((std::string(VP_GIF_TOOL) + " " + args + " 2>err.txt").c_str(), "r");
    if (pipe == nullptr)
        return out;
    std::array<char, 512> buffer;
    size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), count);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(RecordCommand, RecordsTheRegionForTheGivenTimeAndReportsTheClip) {
    testing::TempDir dir;
    int status = -1;
    const std::string out =
        run("record --fps 12 --seconds 1 --region 5,5,600,900 --sign Test out.clip", status);
    ASSERT_EQ(status, 0) << out;
    ClipFile clip;
    ASSERT_TRUE(LoadClip("out.clip", clip));
    EXPECT_GE(clip.frames.size(), 12u);
    EXPECT_LE(clip.frames.size(), 13u);
    EXPECT_EQ(out, std::to_string(clip.frames.size()) + " frames, " +
                       std::to_string(clip.bytes.size()) + " bytes\n");
    EXPECT_EQ(clip.frames[0].width, 213);
    EXPECT_EQ(clip.frames[0].height, 320);
    EXPECT_EQ(clip.frames[0].duration, 83);

    EXPECT_EQ(run("record --max 100 out.clip", status), "");
    EXPECT_EQ(status, 2);
}

TEST(RecordCommand, CtrlCStopsAndKeepsEveryFrameTaken) {
    testing::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(VP_GIF_TOOL, VP_GIF_TOOL, "record", "--seconds", "60", "--region", "0,0,64,64",
              "out.clip", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(child, SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    ClipFile clip;
    ASSERT_TRUE(LoadClip("out.clip", clip));
    EXPECT_GE(clip.frames.size(), 5u); // 8 per second by default, less the start-up
    EXPECT_LE(clip.frames.size(), 9u);
}

} // namespace
} // namespace vp
