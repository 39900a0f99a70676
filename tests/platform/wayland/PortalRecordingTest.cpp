// vorplex-gif record through the screen-cast portal on the headless Wayland desktop that
// scripts/lib/wayland.sh starts (run by scripts/wayland-test.sh): a full-screen Wayland client
// paints a moving pattern, and the recorded region must hold exactly its colours at their offsets.
#include "gifmaking/ClipFile.h"
#include "tests/platform/wayland/Pattern.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vp {
namespace {

using testing::kBandWidth;
using testing::kColours;
using testing::kPalette;
using testing::kSplitY;

// The recorded region: two bands wide (x 300..500), across the split (y 200..350).
constexpr int kX = 300, kY = 200, kW = 200, kH = 150;

uint32_t pixelAt(const std::vector<uint8_t>& pixels, int x, int y) {
    const uint8_t* p = pixels.data() + (size_t(kH - 1 - y) * kW + x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The pattern's phase that explains every sampled pixel of a frame; -1 when none does.
int phaseOf(const std::vector<uint8_t>& pixels) {
    for (int phase = 0; phase < kColours; ++phase) {
        bool all = true;
        for (int y : {0, 99, 100, 149}) {
            for (int x : {0, 99, 100, 199}) {
                const int band = (kX + x) / kBandWidth;
                const int shift = kY + y < kSplitY ? 0 : 2;
                all = all && pixelAt(pixels, x, y) == kPalette[(band + phase + shift) % kColours];
            }
        }
        if (all)
            return phase;
    }
    return -1;
}

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child start(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

// Reads the child's output until `word` appears; false when the child ends or stays silent for
// `limitMs` (a hang, such as a sharing dialog nobody can answer).
bool waitForWord(const Child& child, const std::string& word, std::string& seen, int limitMs) {
    while (seen.find(word) == std::string::npos) {
        pollfd p{child.out, POLLIN, 0};
        if (::poll(&p, 1, limitMs) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = ::read(child.out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        seen.append(buffer, size_t(n));
    }
    return true;
}

// Runs the tool to its end; its exit status, or -1 when it hung and was killed.
int record(const std::string& clip, std::string& output) {
    Child tool = start({VP_GIF_TOOL, "record", "--backend", "portal", "--fps", "8", "--seconds",
                        "2", "--region", "300,200,200,150", clip});
    const bool ended = waitForWord(tool, "frames", output, 120000);
    if (!ended)
        ::kill(tool.pid, SIGKILL);
    int status = 0;
    ::waitpid(tool.pid, &status, 0);
    ::close(tool.out);
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

class PortalRecording : public ::testing::Test {
protected:
    void SetUp() override {
        const char* token = std::getenv("VP_SCREENCAST_TOKEN");
        if (std::getenv("WAYLAND_DISPLAY") == nullptr || token == nullptr)
            GTEST_SKIP() << "no headless Wayland desktop: run through scripts/wayland-test.sh";
        // The tool keeps the token in the data folder, where the program keeps it.
        ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        std::filesystem::create_directories(dir.path() / "Vorplex");
        tokenPath = (dir.path() / "Vorplex" / "ScreenCast.token").string();
        std::ofstream(tokenPath) << token << "\n";
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
        client = start({VP_PATTERN_CLIENT});
        ::unsetenv("QT_QPA_PLATFORM");
        ASSERT_TRUE(waitForWord(client, "shown", clientOutput, 60000))
            << "the pattern client did not come up: " << clientOutput;
    }
    void TearDown() override {
        if (client.pid > 0) {
            ::kill(client.pid, SIGTERM);
            ::waitpid(client.pid, nullptr, 0);
            ::close(client.out);
        }
    }
    testing::TempDir dir;
    std::string tokenPath;
    Child client;
    std::string clientOutput;
};

TEST_F(PortalRecording, RecordsTheRegionExactlyAndAgainWithTheStoredToken) {
    std::string output;
    ASSERT_EQ(record("moving.clip", output), 0) << output;
    ClipFile clip;
    ASSERT_TRUE(LoadClip("moving.clip", clip));
    // 2 s at 8 per second, frames never closer than 126 ms: at most 16, one more at the edge.
    const int32_t count = int32_t(clip.frames.size());
    EXPECT_GE(count, 12) << output;
    EXPECT_LE(count, 17) << output;
    // The compositor may still be showing the client's window appear (its opening animation) in
    // the first frames; from the first frame with the pattern on, every frame is the pattern.
    constexpr int32_t kMostAppearingFrames = 3;
    std::set<int> phases;
    std::vector<uint8_t> pixels;
    int32_t firstPattern = -1;
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(clip.frames[size_t(i)].width, kW);
        EXPECT_EQ(clip.frames[size_t(i)].height, kH);
        ASSERT_TRUE(DecodeFrame(clip, i, pixels));
        const int phase = phaseOf(pixels);
        if (firstPattern < 0 && phase < 0 && i < kMostAppearingFrames)
            continue;
        if (firstPattern < 0)
            firstPattern = i;
        EXPECT_GE(phase, 0) << "frame " << i << " is not the pattern at the region's offset";
        phases.insert(phase);
    }
    EXPECT_GE(firstPattern, 0) << "no frame shows the pattern";
    EXPECT_GE(phases.size(), 3u) << "the pattern moved, the recording did not";
    const std::string firstToken = slurp(tokenPath);
    EXPECT_FALSE(firstToken.empty()) << "no restore token kept";

    // A still screen: the compositor sends next to nothing, the recording still gets its frames.
    ::kill(client.pid, SIGUSR1);
    ASSERT_TRUE(waitForWord(client, "frozen", clientOutput, 60000));
    output.clear();
    // Nobody can answer a dialog here: this run goes through only on the token kept by the last.
    ASSERT_EQ(record("still.clip", output), 0) << output;
    ASSERT_TRUE(LoadClip("still.clip", clip));
    EXPECT_GE(int32_t(clip.frames.size()), 12) << output;
    std::vector<uint8_t> first;
    ASSERT_TRUE(DecodeFrame(clip, 0, first));
    EXPECT_GE(phaseOf(first), 0);
    for (int32_t i = 1; i < int32_t(clip.frames.size()); ++i) {
        ASSERT_TRUE(DecodeFrame(clip, i, pixels));
        EXPECT_EQ(pixels, first) << "frame " << i << " of a still screen differs";
    }
    EXPECT_FALSE(slurp(tokenPath).empty());
}

} // namespace
} // namespace vp
