// The conversion under faults, through vorplex-gif: killed while it writes the GIF, and with a
// full disk. Neither may damage the earlier GIF, lose the clip or leave a file behind.
#include "gifmaking/ClipFile.h"
#include "gifmaking/GifAnimation.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// Frames of noise: large GIFs that take several shrinking runs to get below 1 MB.
void writeNoiseClip(const std::string& path, int frames, int32_t width, int32_t height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::mt19937 random(7);
    for (int i = 0; i < frames; ++i) {
        FrameStore store(1);
        FrameRecord& record = store.frames[0];
        record.width = width;
        record.height = height;
        record.delayMs = 83;
        record.pixels.resize(size_t(width) * size_t(height) * 4);
        for (uint8_t& byte : record.pixels)
            byte = uint8_t(random());
        ASSERT_TRUE(WriteFrameRecord(store, file, 0, ClipPixelFormat::Rgb15));
    }
    ASSERT_EQ(std::fclose(file), 0);
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// True once the child holds a file open in `folder` other than the clip: the GIF being written.
bool writesInto(pid_t child, const fs::path& folder, const std::string& clip) {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
        std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(folder.string() + "/", 0) == 0 &&
            target != (folder / clip).string())
            return true;
    }
    return false;
}

void expectGifOfClip(const std::string& gifPath, const std::string& clipPath) {
    ClipFile clip;
    ASSERT_TRUE(LoadClip(clipPath, clip));
    GifAnimation animation;
    ASSERT_TRUE(LoadGif(gifPath, 0, 0, 0, 0, animation));
    EXPECT_EQ(animation.frameCount, int32_t(clip.frames.size()));
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(RenderGifFrame(animation, animation.frameCount - 1, pixels));
}

TEST(ConversionFaults, KilledWhileWritingKeepsTheEarlierGifAndLeavesNothingBehind) {
    TempDir dir;
    writeNoiseClip("work.clip", 24, 320, 240);
    ASSERT_EQ(testing::RunTool({"convert", "--mega", "3", "work.clip", "work.gif"}), 0);
    const std::string earlier = ReadFile("work.gif");
    const std::string clipBytes = ReadFile("work.clip");

    const pid_t child = testing::StartTool({"convert", "--delete-clip", "work.clip", "work.gif"});
    ASSERT_GT(child, 0);
    const fs::path folder = fs::canonical(dir.path());
    bool seen = false;
    int status = 0;
    while (!seen) {
        seen = writesInto(child, folder, "work.clip");
        if (!seen && ::waitpid(child, &status, WNOHANG) == child)
            FAIL() << "the conversion ended before it was seen writing";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGKILL);
    EXPECT_EQ(testing::WaitTool(child), -SIGKILL);

    EXPECT_EQ(ReadFile("work.gif"), earlier);
    EXPECT_EQ(ReadFile("work.clip"), clipBytes);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"work.clip", "work.gif"}));

    // The clip converts again.
    EXPECT_EQ(testing::RunTool({"convert", "work.clip", "again.gif"}), 0);
    expectGifOfClip("again.gif", "work.clip");
}

TEST(ConversionFaults, FullDiskKeepsTheClipAndWritesNoDamagedGif) {
    TempDir dir;
    writeNoiseClip("work.clip", 6, 160, 120);
    const std::string clipBytes = ReadFile("work.clip");

    // The first run's GIF is about 6 x 160 x 120 bytes: it cannot be written whole.
    EXPECT_EQ(testing::RunTool({"convert", "--delete-clip", "work.clip", "work.gif"}, 20000), 1);
    EXPECT_EQ(ReadFile("work.clip"), clipBytes);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"work.clip"}));

    // Over an earlier GIF: that one stays as it was.
    ASSERT_EQ(testing::RunTool({"convert", "work.clip", "work.gif"}), 0);
    const std::string earlier = ReadFile("work.gif");
    EXPECT_EQ(testing::RunTool({"convert", "--dither", "work.clip", "work.gif"}, 20000), 1);
    EXPECT_EQ(ReadFile("work.gif"), earlier);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"work.clip", "work.gif"}));
    expectGifOfClip("work.gif", "work.clip");
}

} // namespace
} // namespace vp
