// A new recording's files without windows: the name and clip it reserves, what its writer keeps
// and reports when the disk refuses more, and the words the user is told.
#include "gifmaking/ClipDamage.h"
#include "gifmaking/ClipFile.h"
#include "recording/FrameWriterThread.h"
#include "recording/NewClip.h"
#include "recording/RecorderLabels.h"
#include "recording/RecordingFault.h"
#include "tests/support/TempDir.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <random>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

constexpr std::time_t kWhen = 1389697610; // a fixed moment; its names follow the local time zone

std::string nameAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return RecordingName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec);
}

TEST(NewClipTest, TakesTheFirstSecondNoWorkHasAndCreatesItsClip) {
    TempDir dir;
    fs::create_directories("movies");
    fs::create_directories("gif");
    NewClip clip;
    ASSERT_TRUE(CreateNewClip(kWhen, {}, clip));
    EXPECT_EQ(clip.name, nameAt(kWhen));
    EXPECT_EQ(clip.name.size(), 19u);
    EXPECT_EQ(clip.path, "movies/" + clip.name + ".clip");
    EXPECT_TRUE(fs::is_regular_file(clip.path));
    EXPECT_EQ(fs::file_size(clip.path), 0u);

    // The same second again (a second recording within it, or the hour the clock repeats): its
    // clip, a GIF, a tile and even a dangling link each hold a name; the clip found is untouched.
    WriteFile(clip.path, "frames of the first recording");
    WriteFile("gif/" + nameAt(kWhen + 1) + ".gif", "GIF89a");
    fs::create_symlink("nowhere", "gif/" + nameAt(kWhen + 3) + ".gif");
    const std::string tileName = nameAt(kWhen + 2);
    NewClip next;
    ASSERT_TRUE(CreateNewClip(
        kWhen, [&](const std::string& name) { return name == tileName; }, next));
    EXPECT_EQ(next.name, nameAt(kWhen + 4));
    EXPECT_EQ(ReadFile(clip.path), "frames of the first recording");
    EXPECT_FALSE(fs::exists("movies/" + tileName + ".clip"));
}

TEST(NewClipTest, AFolderThatTakesNoClipIsAnErrorNotAnotherName) {
    TempDir dir;
    NewClip clip;
    EXPECT_FALSE(CreateNewClip(kWhen, {}, clip));
    EXPECT_EQ(clip.error, ENOENT);
    WriteFile("movies", "a file where the folder goes");
    EXPECT_FALSE(CreateNewClip(kWhen, {}, clip));
    EXPECT_EQ(clip.error, ENOTDIR);
    EXPECT_TRUE(clip.name.empty());
}

// A store holding `count` captured frames of noise, which zlib cannot shrink: each clip record
// is a little over 8 KiB.
void captureNoise(FrameStore& store, int32_t count) {
    std::mt19937 random(7);
    for (int32_t i = 0; i < count; ++i) {
        FrameRecord& record = store.frames[size_t(i)];
        record.capturedWidth = record.capturedHeight = 64;
        record.delayMs = 125;
        record.screen.resize(64 * 64 * 4);
        for (uint8_t& byte : record.screen)
            byte = uint8_t(random());
    }
    store.count.store(count);
}

void writeAll(FrameStore& store) {
    const std::atomic<uint8_t> done{1};
    FrameWriterThread(store, FrameDecorator{}, done, WriterLimits{});
}

TEST(FrameWriterTest, AFullDiskIsReportedWithItsCauseAndEveryFrameIsStillConsumed) {
    FrameStore store(3);
    store.clipPath = "/dev/full";
    captureNoise(store, 3);
    writeAll(store);
    EXPECT_EQ(store.writeFailed.load(), 1);
    EXPECT_EQ(store.writeError.load(), ENOSPC);
    EXPECT_EQ(store.framesWritten.load(), 0);
    EXPECT_EQ(store.next.load(), 3);
    EXPECT_TRUE(store.frames[2].pixels.empty());
}

TEST(FrameWriterTest, AClipThatStopsGrowingKeepsItsWholeFramesAndCountsThem) {
    TempDir dir;
    FrameStore store(4);
    store.clipPath = "limited.clip";
    captureNoise(store, 4);
    // A file size limit stands in for a disk that fills: room for two records and a part.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto* const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    writeAll(store);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(store.writeFailed.load(), 1);
    EXPECT_EQ(store.writeError.load(), EFBIG);
    EXPECT_EQ(store.framesWritten.load(), 2);
    EXPECT_EQ(store.next.load(), 4);
    const ClipDamageHandler handler = SetClipDamageHandler(nullptr);
    ClipFile clip;
    ASSERT_TRUE(LoadClip(store.clipPath, clip));
    SetClipDamageHandler(handler);
    ASSERT_EQ(clip.frames.size(), 2u);
    const ClipFrame& last = clip.frames.back();
    EXPECT_EQ(fs::file_size(store.clipPath), last.dataOffset + last.packedLength + 4);
}

TEST(RecordingFaultTest, TheUserIsToldTheCauseAndWhatWasKept) {
    const std::string folder = "/home/u/.local/share/Vorplex/movies";
    const struct {
        int error;
        int32_t frames;
        const char* text;
    } cases[] = {
        {ENOSPC, 17, "磁盘已满，录像已保存到第3秒，之后的画面没有保存。"},
        {EDQUOT, 1, "磁盘已满，录像已保存到第1秒，之后的画面没有保存。"},
        {ENOSPC, 0, "磁盘已满，这次录像没有保存下来。"},
        {EACCES, 0,
         "录像文件夹 /home/u/.local/share/Vorplex/movies 不可写，这次录像没有保存下来。"},
        {EFBIG, 24, "录像文件超过了系统允许的大小，录像已保存到第3秒，之后的画面没有保存。"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteFailedText(c.error, folder, c.frames, 125).chinese(), c.text) << c.error;
    EXPECT_EQ(StartFailedText(EROFS, folder).chinese(),
              "无法开始录像：录像文件夹 /home/u/.local/share/Vorplex/movies 不可写。");
    EXPECT_EQ(StartFailedText(ENOSPC, folder).chinese(), "无法开始录像：磁盘已满。");
}

} // namespace
} // namespace vp
