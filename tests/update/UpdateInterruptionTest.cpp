// An update interrupted at any moment (the machine loses power, the process is killed) must leave
// every program file whole: during the installation a file keeps its old content until the new
// one replaces it in one step, and what an older version's interrupted installation left torn is
// put back when the next run starts.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/update/RunToEnd.h"
#include "update/Md5.h"
#include "update/UpdateRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::HttpRoute;
using testing::LoopbackHttpServer;
using testing::ReadFile;
using testing::RunToEnd;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The copy is where an interruption would strike: whatever it sees on disk is what a crash at
// that moment leaves. The installed files must then still hold their old content, whole.
TEST(UpdateInterruption, EveryFileIsWholeWhileTheNewContentIsWritten) {
    TempDir dir;
    LoopbackHttpServer server;
    ASSERT_NE(server.port(), 0);
    fs::create_directories("bin");
    fs::create_directories("temp/bin"); // downloads are kept in a copy of the program's folders
    WriteFile("bin/vorplex", "old program");
    WriteFile("readme.txt", "old readme");
    const std::string program(100000, 'p');
    server.setRoute("/static/update/filelist.json",
                    HttpRoute{.body = R"([{"FILE":"bin/vorplex","MD5":")" + Md5Hex(program) +
                                      R"("},{"FILE":"readme.txt","MD5":")" + Md5Hex("new readme") +
                                      "\"}]"});
    server.setRoute("/static/update/bin/vorplex", HttpRoute{.body = program});
    server.setRoute("/static/update/readme.txt", HttpRoute{.body = "new readme"});

    struct Seen {
        std::string to;
        std::string program;
        std::string readme;
    };
    std::vector<Seen> seen;
    UpdateRun run(server.url("/static/update/"), dir.file("bin/vorplex"));
    run.setCopyFunction([&](const std::string& from, const std::string& to, unsigned mode) {
        seen.push_back({to, ReadFile("bin/vorplex"), ReadFile("readme.txt")});
        return UpdateRun::CopyFileContents(from, to, mode);
    });
    ASSERT_EQ(RunToEnd(run), Installed);
    ASSERT_EQ(seen.size(), 2u);
    // Downloads are installed in the order they completed, which the network decides.
    if (seen[0].to.rfind("bin/", 0) != 0)
        std::swap(seen[0], seen[1]);
    const Seen& programCopy = seen[0];
    const Seen& readmeCopy = seen[1];
    // While its new content was written, each file still had its old content whole, and the
    // other was either not yet replaced or replaced whole.
    EXPECT_EQ(programCopy.program, "old program");
    EXPECT_TRUE(programCopy.readme == "old readme" || programCopy.readme == "new readme");
    EXPECT_EQ(readmeCopy.readme, "old readme");
    EXPECT_TRUE(readmeCopy.program == "old program" || readmeCopy.program == program);
    // The new content went into a file of its own beside the one it replaces.
    EXPECT_EQ(fs::path(programCopy.to).parent_path(), "bin");
    EXPECT_NE(programCopy.to, "bin/vorplex");
    EXPECT_EQ(fs::path(readmeCopy.to).parent_path(), "");
    EXPECT_NE(readmeCopy.to, "readme.txt");

    EXPECT_EQ(ReadFile("bin/vorplex"), program);
    EXPECT_EQ(ReadFile("readme.txt"), "new readme");
    EXPECT_EQ(NamesIn("bin"), std::vector<std::string>{"vorplex"});
    EXPECT_EQ(NamesIn("."), (std::vector<std::string>{"bin", "readme.txt", "temp"}));
}

struct LeftBehind {
    const char* name;
    std::function<void()> setUp; // what an interrupted installation of an older version left
    std::string file;
    std::string content; // of file afterwards ("" when it must not exist)
    bool oldStays;       // file + ".old" is still there afterwards
};

void PrintTo(const LeftBehind& value, std::ostream* out) {
    *out << value.name;
}

class UpdateLeftBehindTest : public ::testing::TestWithParam<LeftBehind> {};

TEST_P(UpdateLeftBehindTest, IsMendedWhenTheNextRunStarts) {
    TempDir dir;
    fs::create_directories("temp/lib");
    GetParam().setUp();
    const std::string file = GetParam().file;
    UpdateRun run("http://127.0.0.1:1/static/update/", dir.file("vorplex"));
    if (GetParam().content.empty())
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    else
        EXPECT_EQ(ReadFile(file), GetParam().content);
    EXPECT_EQ(fs::exists(fs::symlink_status(file + ".old")), GetParam().oldStays);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateLeftBehindTest,
    ::testing::Values(
        // Moved aside, the new copy not yet begun.
        LeftBehind{"Missing",
                   [] {
                       fs::create_directories("lib");
                       WriteFile("lib/a.so.old", "old library");
                       WriteFile("temp/lib/a.so", "new library");
                   },
                   "lib/a.so", "old library", false},
        // The program itself: before, the stale copy was deleted and the program lost.
        LeftBehind{"MissingProgram",
                   [] {
                       WriteFile("vorplex.old", "old program");
                       WriteFile("temp/vorplex", "new program");
                   },
                   "vorplex", "old program", false},
        // The copy broke off half-way.
        LeftBehind{"Torn",
                   [] {
                       WriteFile("data.pak", "new d");
                       WriteFile("data.pak.old", "old data");
                       WriteFile("temp/data.pak", "new data");
                   },
                   "data.pak", "old data", false},
        // The copy had finished: the new file stays, the old copy goes.
        LeftBehind{"Finished",
                   [] {
                       WriteFile("data.pak", "new data");
                       WriteFile("data.pak.old", "old data");
                       WriteFile("temp/data.pak", "new data");
                   },
                   "data.pak", "new data", false},
        // Without a download in "temp/" there is no interrupted installation to mend.
        LeftBehind{"NoDownload", [] { WriteFile("notes.old", "the user's"); }, "notes", "", true},
        // The user's works and settings are never the update's, whatever "temp/" holds.
        LeftBehind{"UsersWork",
                   [] {
                       fs::create_directories("gif");
                       fs::create_directories("temp/gif");
                       WriteFile("gif/a.gif.old", "the user's");
                       WriteFile("temp/gif/a.gif", "planted");
                   },
                   "gif/a.gif", "", true},
        LeftBehind{"Settings",
                   [] {
                       WriteFile("Vorplex.ini", "mine");
                       WriteFile("Vorplex.ini.old", "older");
                       WriteFile("temp/Vorplex.ini", "planted");
                   },
                   "Vorplex.ini", "mine", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
