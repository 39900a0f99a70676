/*
 * Checks where the program's data folder lies, how it is made and entered, how the default profile
 * is written into a folder, and how the overlay thread starts and ends. The folder tests work on
 * real files in a temporary folder and set the environment before the call that reads it.
 * Environment and current folder belong to the whole process, so tests that change them must not
 * run side by side in one process. The overlay tests replace the platform's answer with a
 * function.
 */
#include "app/OverlayHolder.h"
#include "settings/DataDirectory.h"
#include "settings/DefaultProfile.h"
#include "settings/GameProfile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace vp {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

// An empty optional means the variable is not set at all. With /data and /home/u the first wins
// and gives /data/Vorplex; with rel/data the home folder is used instead.
struct DataDirCase {
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;
};

class DataDirectoryPathTest : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDirectoryPathTest, FollowsTheBaseDirectoryRules) {
    const DataDirCase& c = GetParam();
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(DataDirectoryPath(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryPathTest,
    ::testing::Values(DataDirCase{"/data", "/home/u", "/data/Vorplex"},
                      DataDirCase{std::nullopt, "/home/u", "/home/u/.local/share/Vorplex"},
                      DataDirCase{"", "/home/u", "/home/u/.local/share/Vorplex"},
                      // A relative XDG_DATA_HOME is invalid and ignored.
                      DataDirCase{"rel/data", "/home/u", "/home/u/.local/share/Vorplex"},
                      DataDirCase{std::nullopt, std::nullopt, ""},
                      DataDirCase{"rel", "also/rel", ""}));

TEST(EnterDataDirectory, CreatesTheFolderWithItsParentsAndEntersIt) {
    TempDir dir;
    const std::filesystem::path base = dir.path() / "deep" / "share";
    ScopedEnv dataHome("XDG_DATA_HOME", base.string());
    std::string error;
    ASSERT_TRUE(EnterDataDirectory(error)) << error;
    EXPECT_EQ(std::filesystem::current_path(), base / "Vorplex");
    // The mask drops the special bits, such as a set-group-ID bit inherited from the parent, and
    // leaves the nine access bits. Only the owner may have any.
    const auto perms = std::filesystem::status(base / "Vorplex").permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    // An existing folder is entered as it is.
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(EnterDataDirectory(error)) << error;
    EXPECT_EQ(std::filesystem::current_path(), base / "Vorplex");
    std::filesystem::current_path(dir.path());
}

TEST(EnterDataDirectory, FailsWithAReasonWhenTheFolderCannotBeMade) {
    TempDir dir;
    // A plain file stands where the parent folder should be. Unlike a missing permission, this
    // also stops a test run as root.
    WriteFile(dir.file("file"), "not a folder");
    ScopedEnv dataHome("XDG_DATA_HOME", dir.file("file"));
    std::string error;
    EXPECT_FALSE(EnterDataDirectory(error));
    EXPECT_NE(error.find("Vorplex"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
}

TEST(EnsureGameProfile, WritesTheDefaultOnlyWhenThereIsNone) {
    TempDir dir;
    ASSERT_TRUE(EnsureGameProfile(dir.file("Game.ini")));
    GameProfile profile;
    ASSERT_TRUE(LoadGameProfile(profile, dir.file("Game.ini")));
    EXPECT_EQ(profile.alias, "Vorplex");
    EXPECT_EQ(profile.launcherUrl, "");
    EXPECT_EQ(profile.tiebaUrl, "");

    // The alias differs from the default, so an overwritten file would show in the comparison.
    WriteFile(dir.file("Game.ini"), "[main]\nalias=GIF录像\n");
    EXPECT_TRUE(EnsureGameProfile(dir.file("Game.ini")));
    EXPECT_EQ(ReadFile(dir.file("Game.ini")), "[main]\nalias=GIF录像\n");

    // The parent folder does not exist, and it is not created for the profile.
    EXPECT_FALSE(EnsureGameProfile(dir.file("missing/Game.ini")));
}

TEST(OverlayHolder, WithoutAnOverlayTheThreadEndsAtOnceHoldingNothing) {
    OverlayHolder holder; // the platform's answer: no overlay
    holder.Start();
    // Gives the thread at least five seconds, then lets the expectation fail instead of hanging.
    for (int i = 0; i < 5000 && holder.threadRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(holder.threadRunning());
    EXPECT_EQ(holder.attempts(), 1);
    EXPECT_FALSE(holder.holdsOverlay());
}

TEST(OverlayHolder, AFailingDisplayIsRetriedUntilRelease) {
    // Atomic because the holder's thread counts while the test reads. It is declared before the
    // holder, so it outlives it.
    std::atomic<int> calls = 0;
    OverlayHolder holder([&calls] {
        ++calls;
        return OverlayAnswer::Failed;
    });
    holder.Start();
    // Makes sure at least one attempt has begun before the release.
    while (calls == 0)
        std::this_thread::yield();
    holder.Release(); // wakes the thread from its pause
    // Asked without waiting, so Release may return only after the thread has ended.
    EXPECT_FALSE(holder.threadRunning());
    EXPECT_FALSE(holder.holdsOverlay());
}

TEST(OverlayHolder, AClaimedOverlayIsHeldUntilRelease) {
    OverlayHolder holder([] { return OverlayAnswer::Claimed; });
    holder.Start();
    for (int i = 0; i < 5000 && holder.threadRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The claim has to last after the thread that made it is done, until Release gives it up.
    EXPECT_TRUE(holder.holdsOverlay());
    holder.Release();
    EXPECT_FALSE(holder.holdsOverlay());
}

} // namespace
} // namespace vp
