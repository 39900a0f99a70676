#include "platform/ReplaceFile.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

mode_t permissionsOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

mode_t newFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// How many entries the folder holds: what a write leaves beside its file shows up here.
std::ptrdiff_t entriesIn(const fs::path& folder) {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
}

struct ModeCase {
    const char* name;
    ReplaceMode mode;
    bool followsLink;
    bool isPrivate;
};

class ReplaceFileModes : public ::testing::TestWithParam<ModeCase> {};

// The new file has its final permissions before its first byte is written: a private one is
// never readable by others, not even for a moment.
TEST_P(ReplaceFileModes, PermissionsHoldFromTheFirstByte) {
    TempDir dir;
    mode_t whileWriting = 0;
    const std::string error = ReplaceFileWith("file", GetParam().mode, [&](int fd) {
        struct stat info {};
        ::fstat(fd, &info);
        whileWriting = info.st_mode & 07777;
        return WriteAllBytes(fd, "new", 3);
    });
    ASSERT_EQ(error, "");
    const mode_t want = GetParam().isPrivate ? 0600 : newFilePermissions();
    EXPECT_EQ(whileWriting, want);
    EXPECT_EQ(permissionsOf("file"), want);
    EXPECT_EQ(ReadFile("file"), "new");

    // An old file: a followed one keeps its bits, a private one is made private.
    ::chmod("file", 0640);
    ASSERT_EQ(ReplaceFileContents("file", "newer", GetParam().mode), "");
    EXPECT_EQ(permissionsOf("file"), GetParam().isPrivate     ? 0600
                                     : GetParam().followsLink ? 0640
                                                              : newFilePermissions());
    EXPECT_EQ(ReadFile("file"), "newer");
}

// A link at the path is followed only where that was asked for; otherwise the file it leads to
// stays as it was and the path becomes a file of its own.
TEST_P(ReplaceFileModes, ALinkAtThePathIsFollowedOnlyWhenAsked) {
    TempDir dir;
    fs::create_directory("elsewhere");
    WriteFile("elsewhere/victim", "theirs");
    fs::create_symlink("elsewhere/victim", "file");
    ASSERT_EQ(ReplaceFileContents("file", "ours", GetParam().mode), "");
    EXPECT_EQ(ReadFile("file"), "ours");
    EXPECT_EQ(fs::is_symlink("file"), GetParam().followsLink);
    EXPECT_EQ(ReadFile("elsewhere/victim"), GetParam().followsLink ? "ours" : "theirs");
    EXPECT_EQ(entriesIn("elsewhere"), 1); // the victim alone
}

// Whatever is planted at the name the new content is staged under is taken away, never written
// through, and nothing stays beside the file.
TEST_P(ReplaceFileModes, ALinkPlantedAtTheStagedNameIsNotWrittenThrough) {
    TempDir dir;
    fs::create_directory("elsewhere");
    WriteFile("elsewhere/victim", "theirs");
    WriteFile("file", "old");
    fs::create_symlink("elsewhere/victim", "file.tmp");
    ASSERT_EQ(ReplaceFileContents("file", "ours", GetParam().mode), "");
    EXPECT_EQ(ReadFile("file"), "ours");
    EXPECT_EQ(ReadFile("elsewhere/victim"), "theirs");
    EXPECT_FALSE(fs::exists(fs::symlink_status("file.tmp")));
}

// A write that fails half-way (the disk full) leaves the old file whole and no scrap.
TEST_P(ReplaceFileModes, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    WriteFile("file", "old");
    ::chmod("file", 0644);
    std::string error;
    {
        testing::FileSizeLimit full(1000);
        error = ReplaceFileContents("file", std::string(5000, 'x'), GetParam().mode);
    }
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(ReadFile("file"), "old");
    EXPECT_EQ(permissionsOf("file"), 0644u);
    EXPECT_EQ(entriesIn(dir.path()), 1); // the file alone

    // A folder that is not there: the reason in words, nothing made.
    EXPECT_NE(ReplaceFileContents("missing/file", "x", GetParam().mode), "");
    EXPECT_FALSE(fs::exists("missing"));
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileModes,
                         ::testing::Values(ModeCase{"FollowLink", ReplaceMode::FollowLink, true,
                                                    false},
                                           ModeCase{"Own", ReplaceMode::Own, false, false},
                                           ModeCase{"Private", ReplaceMode::Private, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
