/*
 * Checks the thumbnail index against its database file: pictures are added by name, read back into
 * fresh indexes and compared with what went in. Adding appends a 15-bit record to the file and
 * keeps the full pixels in memory, so a test that needs the file's view loads a second index or
 * opens the database with the clip reader. Loading either decodes at once or leaves that to the
 * first lookup, and both ways must agree. Except in the missing-folder test, the "movies" folder
 * has to exist before the first add.
 */
#include "gifmaking/ThumbnailIndex.h"
#include "gifmaking/ClipFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vp {
namespace {

using testing::TempDir;

// Pixels of one colour in the byte order blue, green, red, 0xFF, so 4 x 2 gives 32 bytes.
std::vector<uint8_t> solid(int32_t width, int32_t height, uint8_t blue, uint8_t green,
                           uint8_t red) {
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {blue, green, red, 0xFF});
    return pixels;
}

TEST(ThumbnailIndex, TheLastRecordOfANameCountsAfterLoading) {
    TempDir dir;
    std::filesystem::create_directory("movies");
    ThumbnailIndex index;
    ASSERT_TRUE(AddThumbnail(index, "2014.01.14.11.06.50", 4, 2, solid(4, 2, 8, 16, 24)));
    ASSERT_TRUE(AddThumbnail(index, "2014.01.14.11.06.51", 3, 3, solid(3, 3, 0, 0, 0)));
    ASSERT_TRUE(AddThumbnail(index, "2014.01.14.11.06.50", 2, 1, solid(2, 1, 255, 0, 8)));
    // The newer 2 x 1 picture already replaces the 4 x 2 one in memory, before any reload.
    EXPECT_EQ(FindThumbnail(index, "2014.01.14.11.06.50")->width, 2);

    ThumbnailIndex loaded;
    LoadThumbnails(loaded);
    ASSERT_EQ(loaded.entries.size(), 2u);
    const ThumbnailEntry* entry = FindThumbnail(loaded, "2014.01.14.11.06.50");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->width, 2);
    EXPECT_EQ(entry->height, 1);
    EXPECT_EQ(entry->pixels, solid(2, 1, 255, 0, 8)); // channels already on 15-bit steps

    ClipFile database;
    // The database consists of clip records, so the clip reader can count them: the replaced
    // picture keeps its record, which makes 3 records for 2 names.
    ASSERT_TRUE(LoadClip(kThumbnailDbPath, database));
    ASSERT_EQ(database.frames.size(), 3u);
    for (const ClipFrame& frame : database.frames) {
        EXPECT_EQ(frame.duration, 83);
        EXPECT_EQ(frame.format, 1u);
    }
}

TEST(ThumbnailIndex, RecordsReadAtStartAreDecodedWhenFirstAskedForAndGiveWhatLoadingGives) {
    TempDir dir;
    std::filesystem::create_directory("movies");
    ThumbnailIndex index;
    ASSERT_TRUE(AddThumbnail(index, "a", 4, 2, solid(4, 2, 8, 16, 24)));
    ASSERT_TRUE(AddThumbnail(index, "b", 3, 3, solid(3, 3, 0, 0, 0)));
    ASSERT_TRUE(AddThumbnail(index, "a", 2, 1, solid(2, 1, 255, 0, 8)));
    ThumbnailIndex whole;
    LoadThumbnails(whole);

    ThumbnailIndex lazy;
    LoadThumbnailRecords(lazy);
    // Nothing is decoded yet; the lookups below do that, and "a" must come from its last record, 2
    // x 1.
    EXPECT_TRUE(lazy.entries.empty());
    for (const char* name : {"a", "b"}) {
        const ThumbnailEntry* entry = FindThumbnail(lazy, name);
        ASSERT_NE(entry, nullptr) << name;
        const ThumbnailEntry& expected = whole.entries.at(name);
        EXPECT_EQ(entry->width, expected.width) << name;
        EXPECT_EQ(entry->height, expected.height) << name;
        EXPECT_EQ(entry->pixels, expected.pixels) << name;
    }
    EXPECT_EQ(FindThumbnail(lazy, "c"), nullptr);

    // A picture added before its older record was decoded is the one found.
    ThumbnailIndex added;
    // The file still holds the 3 x 3 record of "b", which must not replace the 1 x 1 picture added
    // next.
    LoadThumbnailRecords(added);
    ASSERT_TRUE(AddThumbnail(added, "b", 1, 1, solid(1, 1, 255, 255, 255)));
    ASSERT_NE(FindThumbnail(added, "b"), nullptr);
    EXPECT_EQ(FindThumbnail(added, "b")->pixels, solid(1, 1, 255, 255, 255));
}

TEST(ThumbnailIndex, NamesAreExactAndCaseSensitive) {
    TempDir dir;
    std::filesystem::create_directory("movies");
    ThumbnailIndex index;
    ASSERT_TRUE(AddThumbnail(index, "Work", 1, 1, solid(1, 1, 0, 0, 0)));
    ASSERT_TRUE(AddThumbnail(index, "work", 2, 2, solid(2, 2, 0, 0, 0)));
    // Reloads into the index that already holds both names; the count must stay 2.
    LoadThumbnails(index);
    EXPECT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(FindThumbnail(index, "Work")->width, 1);
    EXPECT_EQ(FindThumbnail(index, "work")->width, 2);
    EXPECT_EQ(FindThumbnail(index, "WORK"), nullptr);
    EXPECT_EQ(FindThumbnail(index, "Wor"), nullptr);
}

TEST(ThumbnailIndex, StoresFifteenBitInTheFileAndFullPixelsInTheIndex) {
    TempDir dir;
    std::filesystem::create_directory("movies");
    ThumbnailIndex index;
    ASSERT_TRUE(AddThumbnail(index, "w", 200, 113, solid(200, 113, 1, 2, 3)));
    EXPECT_EQ(FindThumbnail(index, "w")->pixels.size(), 200u * 113 * 4);
    ClipFile database;
    ASSERT_TRUE(LoadClip(kThumbnailDbPath, database));
    // Two bytes a pixel in the record, 45200, against four in the index, 90400.
    EXPECT_EQ(database.frames[0].rawLength, 200u * 113 * 2);
}

TEST(ThumbnailIndex, MissingFileAndFolder) {
    TempDir dir;
    ThumbnailIndex index;
    LoadThumbnails(index);
    EXPECT_TRUE(index.entries.empty());
    // Without the "movies" folder the record cannot be written, but the work still shows.
    EXPECT_FALSE(AddThumbnail(index, "w", 1, 1, solid(1, 1, 0, 0, 0)));
    EXPECT_NE(FindThumbnail(index, "w"), nullptr);
}

} // namespace
} // namespace vp
