/*
 * Checks how names become paths under the startup directory and how the working folders are made
 * beneath it. Each test first makes a TempDir, and the relative names it then uses resolve there.
 * Tests that compare against StartupDirectory() call InitStartupDirectory() after that, so it
 * takes up the new current directory.
 */
#include "settings/AppPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vp {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(MakeAppPath, JoinsRelativeNamesAndKeepsAbsoluteOnes) {
    TempDir dir;
    ASSERT_TRUE(InitStartupDirectory());
    const std::string root = std::filesystem::current_path().string();
    EXPECT_EQ(StartupDirectory(), root);
    EXPECT_EQ(MakeAppPath("Config.ini"), root + "/Config.ini");
    EXPECT_EQ(MakeAppPath("movies/thumbnail.db"), root + "/movies/thumbnail.db");
    EXPECT_EQ(MakeAppPath("/etc/hosts"), "/etc/hosts");
    // A drive letter or a URL scheme counts as absolute too, though neither starts with a slash.
    EXPECT_EQ(MakeAppPath("C:\\Vorplex\\a.ini"), "C:\\Vorplex\\a.ini");
    EXPECT_EQ(MakeAppPath("http://host/x"), "http://host/x");
}

TEST(MakeAppPath, APathThatDoesNotFit260BytesIsEmpty) {
    TempDir dir;
    ASSERT_TRUE(InitStartupDirectory());
    // With a 20-byte startup directory and a limit of 260, room is 238: 20 + 1 + 238 = 259 bytes
    // plus the terminator just fit, and one more byte gives "".
    const size_t room = kMaxPathBytes - 1 - StartupDirectory().size() - 1; // terminator, "/"
    EXPECT_EQ(MakeAppPath(std::string(room, 'a')).size(), kMaxPathBytes - 1);
    EXPECT_EQ(MakeAppPath(std::string(room + 1, 'a')), "");
}

TEST(CreateWorkingFolders, MakesTheThreeFoldersAndToleratesExistingOnes) {
    TempDir dir;
    std::filesystem::create_directory("gif");
    CreateWorkingFolders();
    CreateWorkingFolders();
    for (const char* folder : {"movies", "gif", "temp"})
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    // An empty string means no problem, even when all three folders already exist.
    EXPECT_EQ(CreateWorkingFolders(), "");
}

TEST(CreateWorkingFolders, SaysWhichFolderCannotBeUsed) {
    TempDir dir;
    ASSERT_TRUE(InitStartupDirectory());
    WriteFile("gif", "a file where the works belong");
    const std::string problem = CreateWorkingFolders();
    EXPECT_EQ(problem, "Vorplex 无法把作品保存在 " + StartupDirectory() +
                           "：“gif”不是文件夹。新的录像和动图将不会被保存。");
    // The file in the place of "gif" does not keep "movies" from being made.
    EXPECT_TRUE(std::filesystem::is_directory("movies"));
}

} // namespace
} // namespace vp
