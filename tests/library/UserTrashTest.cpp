/*
 * Checks where a file moved to the trash lands, what its record says, and that a refused move
 * leaves the file in place. The fixture points XDG_DATA_HOME into a temporary folder and can mount
 * small tmpfs file systems there, so that home trash, per-file-system trash and a full disk can be
 * tried without touching the user's own. Tests that need a mount are skipped where mounting is not
 * permitted. The environment variable belongs to the whole process, so these tests must not run
 * side by side in one process.
 */
#include "library/UserTrash.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace vp {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

namespace fs = std::filesystem;

// The small file systems the tests mount go with the test process: it has a mount namespace of
// its own, whose mounts nobody else sees.
bool canMount() {
    // Done once for the process and remembered. A new namespace can still share mount events with
    // the one it came from, so everything is made private, or the tests' mounts could show
    // outside. The order matters: if unshare fails, the && keeps the second call from changing the
    // mounts of the original namespace.
    static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

// A folder that is missing or cannot be read gives an empty set, since errors go to the error code
// and end the loop. A set makes comparisons independent of directory order.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

class UserTrashTest : public ::testing::Test {
protected:
    UserTrashTest() {
        const char* previous = std::getenv("XDG_DATA_HOME");
        // Remembered apart from the value, so that a variable that was set but empty is restored
        // as empty and not removed.
        m_hadDataHome = previous != nullptr;
        m_previousDataHome = m_hadDataHome ? previous : "";
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    }
    ~UserTrashTest() override {
        // Runs before the member `dir` is destroyed, so the mounts are gone when the temporary
        // folder is. Newest first, in case one mount lies inside another; MNT_DETACH works even
        // while a file there is still open.
        for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (m_hadDataHome)
            ::setenv("XDG_DATA_HOME", m_previousDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // A file system of its own at `folder` (made), of `bytes` bytes.
    bool mountSmall(const std::string& folder, size_t bytes) {
        fs::create_directories(folder);
        if (!canMount())
            return false;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        // Noted only after the mount succeeded, so the destructor unmounts nothing else.
        m_mounts.push_back(folder);
        return true;
    }

    // Writes into the file system until it takes nothing more.
    static void fill(const std::string& folder) {
        const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        // A failure leaves only this function; the calling test goes on.
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        // A short write still counts as progress, so the loop ends only when not one more byte is
        // taken. The filler stays and keeps the space occupied.
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }

    // The record of a file that went into `trash` from `original` under `name`.
    static void expectRecord(const std::string& trash, const std::string& name,
                             const std::string& originalEscaped) {
        const std::string record = ReadFile(trash + "/info/" + name + ".trashinfo");
        const std::string head = "[Trash Info]\nPath=" + originalEscaped + "\nDeletionDate=";
        ASSERT_EQ(record.substr(0, head.size()), head) << record;
        // The check above shows that the record is at least as long as the head; otherwise substr
        // would throw here. The time itself is unknown, so only the shape of the date is checked.
        const std::string date = record.substr(head.size());
        // "2014-01-14T11:06:50\n"
        ASSERT_EQ(date.size(), 20u) << record;
        EXPECT_EQ(date[4], '-');
        EXPECT_EQ(date[10], 'T');
        EXPECT_EQ(date[13], ':');
        EXPECT_EQ(date.back(), '\n');
    }

    TempDir dir;

private:
    std::vector<std::string> m_mounts;
    std::string m_previousDataHome;
    bool m_hadDataHome = false;
};

TEST_F(UserTrashTest, AFileGoesToTheTrashOfItsOwnFileSystemWithAWholeRecord) {
    const std::string uid = std::to_string(::getuid());
    const std::string other = dir.file("other");
    struct Case {
        const char* name;
        std::string file;
        std::string trash;                  // where it must land
        std::function<void()> arrangeTrash; // the top folder's shared trash, where there is one
    };
    // Together the cases pin down the choice: the shared .Trash is used, through a folder named
    // after the user id, only when it is a real directory with the sticky bit. Otherwise the file
    // goes to .Trash- and the user id.
    const std::vector<Case> cases = {
        {"beside the home", dir.file("w.gif"), dir.file("data/Trash"), [] {}},
        {"another file system", other + "/w.gif", other + "/.Trash-" + uid, [] {}},
        {"another file system with a shared trash", other + "/w.gif", other + "/.Trash/" + uid,
         [&] {
             // The mode is set separately, because create_directory does not set the sticky bit.
             fs::create_directory(other + "/.Trash");
             ::chmod((other + "/.Trash").c_str(), 01777);
         }},
        {"a shared trash that anyone may empty", other + "/w.gif", other + "/.Trash-" + uid,
         [&] {
             fs::create_directory(other + "/.Trash");
             ::chmod((other + "/.Trash").c_str(), 0777);
         }},
        {"a shared trash that is a link", other + "/w.gif", other + "/.Trash-" + uid,
         [&] {
             fs::create_directory(other + "/elsewhere");
             ::chmod((other + "/elsewhere").c_str(), 01777);
             // The link's target has the right mode, so being a link is the one thing that rules
             // this trash out.
             fs::create_directory_symlink("elsewhere", other + "/.Trash");
         }},
    };
    if (!mountSmall(other, 1 << 20))
        GTEST_SKIP() << "mounting a file system needs root";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the file system but leaves the mount point, which cannot be removed while
        // mounted. The case's own trash is arranged after this, or it would be wiped too.
        for (const auto& entry : fs::directory_iterator(other))
            fs::remove_all(entry.path());
        fs::remove_all(dir.file("data"));
        c.arrangeTrash();
        WriteFile(c.file, "the work");
        ASSERT_EQ(MoveFileToTrash(c.file), TrashMove::Moved);
        EXPECT_FALSE(fs::exists(c.file));
        EXPECT_EQ(ReadFile(c.trash + "/files/w.gif"), "the work");
        expectRecord(c.trash, "w.gif", c.file);
        EXPECT_EQ(namesIn(c.trash + "/info"), std::set<std::string>{"w.gif.trashinfo"});
        if (c.trash != dir.file("data/Trash")) {
            EXPECT_FALSE(fs::exists(dir.file("data/Trash"))); // the home's trash was not used
        }
    }
}

TEST_F(UserTrashTest, ANameTheTrashHoldsGetsANumberAndAPathIsEscaped) {
    WriteFile(dir.file("a b%.gif"), "first");
    ASSERT_EQ(MoveFileToTrash(dir.file("a b%.gif")), TrashMove::Moved);
    WriteFile(dir.file("a b%.gif"), "second");
    ASSERT_EQ(MoveFileToTrash(dir.file("a b%.gif")), TrashMove::Moved);
    // A file in the trash without its record still holds its name.
    WriteFile(dir.file("data/Trash/files/a b%.3.gif"), "stray");
    WriteFile(dir.file("a b%.gif"), "third");
    // The plain name and number 2 are taken by the earlier moves and 3 by the stray file, so this
    // one gets 4.
    ASSERT_EQ(MoveFileToTrash(dir.file("a b%.gif")), TrashMove::Moved);

    const std::string trash = dir.file("data/Trash");
    EXPECT_EQ(ReadFile(trash + "/files/a b%.gif"), "first");
    EXPECT_EQ(ReadFile(trash + "/files/a b%.2.gif"), "second");
    EXPECT_EQ(ReadFile(trash + "/files/a b%.3.gif"), "stray");
    EXPECT_EQ(ReadFile(trash + "/files/a b%.4.gif"), "third");
    // In the record a space becomes %20 and a percent sign %25, while the names in files/ stay as
    // they are. Even the file stored as number 4 is recorded with its original path.
    const std::string escaped = dir.file("a%20b%25.gif");
    expectRecord(trash, "a b%.gif", escaped);
    expectRecord(trash, "a b%.4.gif", escaped);
    EXPECT_EQ(namesIn(trash + "/info"),
              (std::set<std::string>{"a b%.gif.trashinfo", "a b%.2.gif.trashinfo",
                                     "a b%.4.gif.trashinfo"}));
}

TEST_F(UserTrashTest, AFullFileSystemRefusesTheMoveAndLeavesNoRecord) {
    const std::string small = dir.file("small");
    const std::string uid = std::to_string(::getuid());
    // 256 KiB is 64 blocks of 4096 bytes, so filling it is quick.
    if (!mountSmall(small, 256 << 10))
        GTEST_SKIP() << "mounting a file system needs root";
    struct Case {
        const char* name;
        std::string dataHome; // on the small file system, or elsewhere
        std::string trash;
    };
    const Case cases[] = {
        {"the home's trash", small + "/data", small + "/data/Trash"},
        {"the file system's own trash", dir.file("data"), small + "/.Trash-" + uid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the filler and the trash of the case before, which gives the space back.
        for (const auto& entry : fs::directory_iterator(small))
            fs::remove_all(entry.path());
        ::setenv("XDG_DATA_HOME", c.dataHome.c_str(), 1);
        // A first move makes the trash's folders; then the disk fills.
        WriteFile(small + "/old.gif", "old");
        ASSERT_EQ(MoveFileToTrash(small + "/old.gif"), TrashMove::Moved);
        // Written before the filling, since its contents need space as well.
        WriteFile(small + "/w.gif", "the work");
        fill(small);

        EXPECT_EQ(MoveFileToTrash(small + "/w.gif"), TrashMove::Failed);
        // Deleting is no fallback here: a trash exists and the move failed, so the file must
        // survive.
        EXPECT_FALSE(MoveFileToTrashOrDelete(small + "/w.gif"));
        EXPECT_EQ(ReadFile(small + "/w.gif"), "the work");
        EXPECT_EQ(namesIn(c.trash + "/info"), std::set<std::string>{"old.gif.trashinfo"});
        EXPECT_EQ(namesIn(c.trash + "/files"), std::set<std::string>{"old.gif"});
        expectRecord(c.trash, "old.gif", small + "/old.gif");
    }
}

TEST_F(UserTrashTest, WhereNoTrashCanBeMadeTheMoveSaysSoAndTheOtherDeletes) {
    // The data folder would have to lie below a file.
    WriteFile(dir.file("blocker"), "");
    ::setenv("XDG_DATA_HOME", dir.file("blocker/data").c_str(), 1);
    WriteFile(dir.file("w.gif"), "the work");
    // NoTrash leaves the file alone. The same situation lets MoveFileToTrashOrDelete remove it,
    // unlike the failed move on a full disk.
    EXPECT_EQ(MoveFileToTrash(dir.file("w.gif")), TrashMove::NoTrash);
    EXPECT_EQ(ReadFile(dir.file("w.gif")), "the work");
    EXPECT_TRUE(MoveFileToTrashOrDelete(dir.file("w.gif")));
    EXPECT_FALSE(fs::exists(dir.file("w.gif")));
    EXPECT_EQ(MoveFileToTrash(dir.file("w.gif")), TrashMove::NoTrash); // nothing to move
}

} // namespace
} // namespace vp
