// The thumbnail database and the clip reader meeting damage from outside: absurd sizes, a record
// cut short by a full disk, and paths that are not regular files.
#include "gifmaking/ClipFile.h"
#include "gifmaking/ClipPicture.h"
#include "gifmaking/ThumbnailIndex.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>

namespace vp {
namespace {

using testing::FileSizeLimit;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::vector<uint8_t> solid(int32_t width, int32_t height, uint32_t colour) {
    testing::Frame frame(size_t(width) * height * 4);
    testing::fill(frame, colour);
    return frame;
}

void putU32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST(ThumbnailDamage, AnAbsurdSizeIsSkippedAndTheRecordsAroundItCount) {
    TempDir dir;
    std::filesystem::create_directory("movies");
    ThumbnailIndex index;
    ASSERT_TRUE(AddThumbnail(index, "before", 4, 2, solid(4, 2, 0xFF0000FF)));
    const size_t goodEnd = std::filesystem::file_size(kThumbnailDbPath);
    ASSERT_TRUE(AddThumbnail(index, "damaged", 4, 2, solid(4, 2, 0xFF00FF00)));
    ASSERT_TRUE(AddThumbnail(index, "after", 3, 3, solid(3, 3, 0xFFFF0000)));

    // The middle record now claims 1048576 x 1048576 pixels: 4 TiB decoded.
    std::string bytes = ReadFile(kThumbnailDbPath);
    putU32(bytes, goodEnd + 36, 1048576);
    putU32(bytes, goodEnd + 40, 1048576);
    WriteFile(kThumbnailDbPath, bytes);

    ThumbnailIndex loaded;
    LoadThumbnails(loaded);
    EXPECT_EQ(loaded.entries.size(), 2u);
    EXPECT_EQ(FindThumbnail(loaded, "damaged"), nullptr);
    ASSERT_NE(FindThumbnail(loaded, "after"), nullptr);
    EXPECT_EQ(FindThumbnail(loaded, "after")->pixels, solid(3, 3, 0xFFFF0000));

    // The clip picture refuses such a record the same way instead of allocating for it.
    ClipFile database;
    ASSERT_TRUE(LoadClip(kThumbnailDbPath, database));
    ClipPicture picture;
    EXPECT_FALSE(RenderClipFrame(database, 1, picture));
    EXPECT_TRUE(RenderClipFrame(database, 2, picture));
}

TEST(ThumbnailDamage, AFailedAppendLeavesNoHalfRecordToHideLaterOnes) {
    TempDir dir;
    std::filesystem::create_directory("movies");
    ThumbnailIndex index;
    ASSERT_TRUE(AddThumbnail(index, "first", 8, 8, solid(8, 8, 0xFF102030)));
    const auto before = std::filesystem::file_size(kThumbnailDbPath);
    {
        FileSizeLimit full(before + 100); // the noise below packs to far more than 100 bytes
        EXPECT_FALSE(AddThumbnail(index, "lost", 64, 64, testing::randomFrame(64, 64, 3)));
    }
    EXPECT_EQ(std::filesystem::file_size(kThumbnailDbPath), before);
    EXPECT_NE(FindThumbnail(index, "lost"), nullptr); // this session still shows it
    ASSERT_TRUE(AddThumbnail(index, "later", 2, 2, solid(2, 2, 0xFF080808)));

    ThumbnailIndex loaded;
    LoadThumbnails(loaded);
    EXPECT_EQ(loaded.entries.size(), 2u);
    EXPECT_NE(FindThumbnail(loaded, "first"), nullptr);
    EXPECT_NE(FindThumbnail(loaded, "later"), nullptr);
}

TEST(ThumbnailDamage, FoldersAndPipesFailCleanlyAsClipsAndDatabases) {
    TempDir dir;
    std::filesystem::create_directories("movies/thumbnail.db"); // a folder in the file's place
    ASSERT_EQ(::mkfifo("pipe.clip", 0600), 0); // a pipe nobody writes: opening must not block

    ClipFile clip;
    EXPECT_FALSE(LoadClip("movies", clip));
    EXPECT_FALSE(LoadClip("pipe.clip", clip));
    EXPECT_TRUE(clip.frames.empty());
    EXPECT_EQ(OpenRegularFile("pipe.clip", FileOpenMode::Append), nullptr);

    ThumbnailIndex index;
    LoadThumbnails(index);
    EXPECT_TRUE(index.entries.empty());
    EXPECT_FALSE(AddThumbnail(index, "w", 1, 1, solid(1, 1, 0xFF000000)));
    index.dbPath = "pipe.clip";
    LoadThumbnails(index);
    EXPECT_FALSE(AddThumbnail(index, "w", 1, 1, solid(1, 1, 0xFF000000)));
    EXPECT_NE(FindThumbnail(index, "w"), nullptr);
}

TEST(ClipPicture, FramesComeAtTheirOwnSizeAndShortRecordsAreFilledBlack) {
    TempDir dir;
    testing::Frame first = testing::screenFrame(6, 4, 0), second = testing::screenFrame(6, 4, 1);
    ASSERT_TRUE(testing::writeClip("c.clip", {first, second}, 6, 4));
    ClipFile clip;
    ASSERT_TRUE(LoadClip("c.clip", clip));
    ClipPicture picture;
    ASSERT_TRUE(RenderClipFrame(clip, 1, picture));
    EXPECT_EQ(picture.width, 6);
    EXPECT_EQ(picture.height, 4);
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeFrame(clip, 1, decoded));
    EXPECT_EQ(picture.pixels, decoded); // rows stay bottom-up, as every pixel buffer
    EXPECT_FALSE(RenderClipFrame(clip, 2, picture));
    EXPECT_FALSE(RenderClipFrame(clip, -1, picture));

    // A record that says it holds more pixels than it unpacks to.
    clip.frames[0].height = 5;
    clip.frames[0].rawLength = 6 * 5 * 2;
    ASSERT_TRUE(RenderClipFrame(clip, 0, picture));
    ASSERT_EQ(picture.pixels.size(), 6u * 5 * 4);
    EXPECT_EQ(testing::pixelAt(picture.pixels, 6, 0, 4), 0xFF000000u);
    EXPECT_EQ(testing::pixelAt(picture.pixels, 6, 5, 3),
              UnpackRgb15(PackRgb15(testing::pixelAt(first, 6, 5, 3))));
}

} // namespace
} // namespace vp
