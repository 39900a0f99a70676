// vorplex-gif record on the test display: the clip it writes, stopped by time and by Ctrl+C.
#include "gifmaking/ClipFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace vp {
namespace {

// Runs the tool through the shell and returns its standard output; errors go to err.txt so they
// cannot upset exact comparisons. status becomes the exit code, or -1 if the tool did not exit
// normally. If popen fails, status keeps the caller's value.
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
    // A loaded machine may take fewer frames, never more than one a tick.
    EXPECT_GE(clip.frames.size(), 1u);
    // 12 frames a second for one second, plus one.
    EXPECT_LE(clip.frames.size(), 13u);
    EXPECT_EQ(out, std::to_string(clip.frames.size()) + " frames, " +
                       std::to_string(clip.bytes.size()) + " bytes\n");
    // The frame is scaled down from the region to a height of 320, and the width follows in
    // proportion.
    EXPECT_EQ(clip.frames[0].width, 213);
    EXPECT_EQ(clip.frames[0].height, 320);
    // 1000 / 12 = 83.3, kept as a whole 83 milliseconds.
    EXPECT_EQ(clip.frames[0].duration, 83);

    EXPECT_EQ(run("record --max 100 out.clip", status), "");
    EXPECT_EQ(status, 2);
}

TEST(RecordCommand, CtrlCStopsAndKeepsEveryFrameTaken) {
    testing::TempDir dir;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 60 seconds outlasts the 30 second wait below, so only the signal can end the recording
        // early.
        execl(VP_GIF_TOOL, VP_GIF_TOOL, "record", "--seconds", "60", "--region", "0,0,64,64",
              "out.clip", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit keeps the forked copy from running the test program's
        // exit handlers, and 127 fails the status check below.
        _exit(127);
    }
    // Stop once the clip has grown twice (a first frame is whole), however slowly a loaded
    // machine starts the tool.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uintmax_t seen = 0;
    for (int growths = 0; growths < 2 && std::chrono::steady_clock::now() < giveUp;) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size("out.clip", error);
        // The error is tested first because file_size returns the largest uintmax_t on failure,
        // which would count as growth while the clip does not exist yet.
        if (!error && size > seen) {
            seen = size;
            ++growths;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    // An unhandled SIGINT would end the tool by signal and fail here, so it has to catch the
    // signal and exit by itself.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    ClipFile clip;
    ASSERT_TRUE(LoadClip("out.clip", clip));
    EXPECT_GE(clip.frames.size(), 1u);
}

} // namespace
} // namespace vp
