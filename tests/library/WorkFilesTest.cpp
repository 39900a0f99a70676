/*
 * Checks how work names, file paths and the list of works fit together, and the text that gives a
 * work's duration and size. A work is known by its file name without the extension, and the same
 * name leads to its GIF and to its clip. The list holds the GIFs plus those clips that have no GIF
 * of the same name.
 */
#include "library/WorkFiles.h"
#include "library/WorkText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vp {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(WorkFiles, TheNameIsTheWholeFileNameBeforeTheExtension) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"gif/2014.01.14.11.06.50.gif", "2014.01.14.11.06.50"},
        {"/home/u/.local/share/Vorplex/movies/2014.01.14.11.06.50.clip", "2014.01.14.11.06.50"},
        // A user's copy is a work of its own, not the work it was copied from.
        {"gif/Copy of 2014.01.14.11.06.50.gif", "Copy of 2014.01.14.11.06.50"},
        {"gif/abc.gif", "abc"},
        {"abc.gif", "abc"},
        {"gif/.gif", ""},
        // Long multi-byte names are kept whole, never cut inside a character.
        {"gif/我的作品第一部分.gif", "我的作品第一部分"},
        {"gif/abc.gif.bak", ""}, // names no work
        {"gif/abc.GIF", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkNameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(GifPathOfWork("Copy of n"), "gif/Copy of n.gif");
    EXPECT_EQ(ClipPathOfWork("n"), "movies/n.clip");
}

TEST(WorkFiles, ListsGifsAndOrphanClipsNewestFirst) {
    TempDir dir;
    // A folder whose name ends like a GIF must not be taken for a work.
    std::filesystem::create_directories("gif/folder.gif");
    std::filesystem::create_directory("movies");
    for (const char* path :
         {"gif/2014.01.14.11.06.50.gif", "gif/2014.02.01.09.00.00.gif", "gif/abc.gif.bak",
          "gif/Copy of 2014.01.14.11.06.50.gif", "gif/2014.03.01.00.00.00.gif.part",
          "gif/notes.txt", "movies/2014.01.14.11.06.50.clip", "movies/2014.02.15.10.00.00.clip",
          "movies/2014.02.15.10.00.00.clip.old", "movies/thumbnail.db"})
        WriteFile(path, "x");
    // The order expected here is descending by name, where "C" sorts after "2" and so puts the
    // copy first. Files with a further ending, such as .gif.part or .clip.old, are left out.
    EXPECT_EQ(ListWorkPaths(), (std::vector<std::string>{
                                   "gif/Copy of 2014.01.14.11.06.50.gif",
                                   "movies/2014.02.15.10.00.00.clip", // no GIF: a killed run
                                   "gif/2014.02.01.09.00.00.gif",
                                   "gif/2014.01.14.11.06.50.gif", // its clip converts again
                               }));
}

TEST(WorkFiles, MissingFoldersListNothing) {
    TempDir dir;
    EXPECT_TRUE(ListWorkPaths().empty());
}

// Any started second counts whole, so 2001 ms gives 3 while 2000 gives 2. Sizes below 1048576
// bytes are cut down to whole K: 1048575 shows 1023K and 1023 shows 0K. From there on they are in
// M, as 1572864 / 1048576 = 1.5.
TEST(WorkText, DurationRoundsUpAndSizeSwitchesToMegabytes) {
    const struct {
        int64_t ms;
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {2500, 524288, "时长:3秒 文件大小:512K"},   {2000, 1572864, "时长:2秒 文件大小:1.5M"},
        {2001, 1048575, "时长:3秒 文件大小:1023K"}, {0, 1048576, "时长:0秒 文件大小:1.0M"},
        {83, 1023, "时长:1秒 文件大小:0K"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationAndSizeText(c.ms, c.bytes), c.text) << c.ms << " " << c.bytes;
}

} // namespace
} // namespace vp
