// vorplex-gif record under faults on the test display: killed in the middle of a recording, and
// with a full disk. The clip keeps every whole frame, each decodes cleanly, and it converts.
#include "gifmaking/ClipDamage.h"
#include "gifmaking/ClipFile.h"
#include "gifmaking/GifAnimation.h"
#include "tests/support/TempDir.h"
#include "tests/tools/ToolProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vp {
namespace {

using testing::TempDir;

std::atomic<int> g_damage{0};
void countDamage(ClipDamage) {
    ++g_damage;
}

// Loads the clip and decodes every frame; every record must be whole and undamaged.
ClipFile loadWholeClip(const std::string& path) {
    g_damage = 0;
    ClipDamageHandler previous = SetClipDamageHandler(countDamage);
    ClipFile clip;
    EXPECT_TRUE(LoadClip(path, clip));
    size_t end = 0;
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < int32_t(clip.frames.size()); ++i) {
        const ClipFrame& frame = clip.frames[size_t(i)];
        EXPECT_TRUE(DecodeFrame(clip, i, pixels));
        EXPECT_EQ(pixels.size(), size_t(frame.width) * size_t(frame.height) * 4) << "frame " << i;
        end = frame.dataOffset + frame.packedLength + 4;
    }
    EXPECT_EQ(g_damage, 0);
    SetClipDamageHandler(previous);
    EXPECT_LE(end, clip.bytes.size());
    return clip;
}

size_t framesIn(const std::string& path) {
    ClipFile clip;
    ClipDamageHandler previous = SetClipDamageHandler(nullptr);
    LoadClip(path, clip);
    SetClipDamageHandler(previous);
    return clip.frames.size();
}

void expectConverts(const std::string& clipPath, size_t frames) {
    EXPECT_EQ(testing::RunTool({"convert", clipPath, "work.gif"}), 0);
    GifAnimation animation;
    ASSERT_TRUE(LoadGif("work.gif", 0, 0, 0, 0, animation));
    EXPECT_EQ(animation.frameCount, int32_t(frames));
}

TEST(RecordFaults, KilledMidRecordingKeepsEveryWholeFrameAndConverts) {
    TempDir dir;
    const pid_t child = testing::StartTool(
        {"record", "--fps", "12", "--seconds", "60", "--region", "0,0,400,300", "work.clip"});
    ASSERT_GT(child, 0);
    size_t seen = 0;
    while (seen < 6) {
        int status = 0;
        ASSERT_NE(::waitpid(child, &status, WNOHANG), child) << "the recording ended by itself";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = framesIn("work.clip");
    }
    ::kill(child, SIGKILL);
    EXPECT_EQ(testing::WaitTool(child), -SIGKILL);

    ClipFile clip = loadWholeClip("work.clip");
    EXPECT_GE(clip.frames.size(), seen);
    // Every record the writer finished reached the file: nothing whole was left in a buffer.
    const ClipFrame& last = clip.frames.back();
    EXPECT_EQ(last.dataOffset + last.packedLength + 4, clip.bytes.size());
    expectConverts("work.clip", clip.frames.size());
}

TEST(RecordFaults, FullDiskEndsTheRecordingWithTheWholeFramesWrittenBefore) {
    TempDir dir;
    // The size of a record of this screen, then a limit that lets about three and a half fit:
    // the rest of the three seconds finds the disk full, some record part written.
    ASSERT_EQ(
        testing::RunTool({"record", "--seconds", "1", "--region", "0,0,400,300", "probe.clip"}), 0);
    ClipFile probe = loadWholeClip("probe.clip");
    ASSERT_FALSE(probe.frames.empty());
    const rlim_t limit = rlim_t(probe.bytes.size() / probe.frames.size() * 7 / 2);
    const int status = testing::RunTool(
        {"record", "--fps", "12", "--seconds", "3", "--region", "0,0,400,300", "work.clip"}, limit);
    EXPECT_EQ(status, 1);
    ClipFile clip = loadWholeClip("work.clip");
    ASSERT_GE(clip.frames.size(), 1u);
    // The clip was cut back to its last whole record: no torn record at its end.
    const ClipFrame& last = clip.frames.back();
    EXPECT_EQ(last.dataOffset + last.packedLength + 4, clip.bytes.size());
    EXPECT_LE(clip.bytes.size(), limit);
    EXPECT_LE(clip.frames.size(), 4u);
    expectConverts("work.clip", clip.frames.size());
}

} // namespace
} // namespace vp
