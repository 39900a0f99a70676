/*
 * Drives whole update runs against a loopback server and a temporary working directory, from
 * fetching the list to installing files and ending the run. A test sets the server's routes and
 * the files on disk, then starts a run and calls Tick() until an end state is reached; the result
 * is read from the run's state, the disk and the server's request counts. Downloads land in "temp"
 * under the working directory and are installed from there, so many tests place files in "temp" to
 * begin at a later stage. Further tests cover broken lists, obstacles on disk, retries, limits and
 * the restart after an update.
 */
#include "update/UpdateRun.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "update/EndUpdateRun.h"
#include "update/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::HttpRoute;
using testing::LoopbackHttpServer;
using testing::ReadFile;
using testing::RefusedPort;
using testing::TempDir;
using testing::WriteFile;

// Only the last component is used in these tests, as the name "vorplex"; no file needs to exist at
// this path.
constexpr const char* kProgram = "/opt/vorplex/vorplex";

struct ListEntry {
    std::string file;
    std::string md5;
};

// Writes the entries in the given order and keeps duplicates, which a map of files would lose.
// Only names are escaped; the digest goes in as it is and must not contain quotes or backslashes.
std::string ListJson(const std::vector<ListEntry>& entries) {
    std::string json = "[";
    for (const ListEntry& entry : entries) {
        // A length of 1 means that just the opening bracket is there, so the first entry gets no
        // comma in front.
        if (json.size() > 1)
            json += ",";
        std::string file;
        for (char c : entry.file)
            file += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
        json += "{\"FILE\":\"" + file + "\",\"MD5\":\"" + entry.md5 + "\"}";
    }
    return json + "]";
}

// The mask 07777 keeps setuid, setgid and sticky besides the nine permission bits. A failed stat
// gives 0, the same as a file without permissions.
unsigned ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(server.port(), 0); }

    std::string base() const { return server.url("/static/update/"); }
    void serveList(const std::string& body) {
        server.setRoute("/static/update/filelist.json", HttpRoute{.body = body});
    }
    // The first `failTimes` requests fail and later ones get the body, which is how the retry
    // tests count attempts.
    void serveFile(const std::string& file, const std::string& body, int failTimes = 0) {
        server.setRoute("/static/update/" + file, HttpRoute{.body = body, .failTimes = failTimes});
    }
    int fileRequests(const std::string& file) const {
        return server.requestCount("/static/update/" + file);
    }

    // Ticks as the dialog's timer would, only faster, until the run reaches an end state.
    UpdateState runToEnd(UpdateRun& run, int seconds = 10) {
        run.Start();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!run.ended() && std::chrono::steady_clock::now() < deadline) {
            run.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return run.state();
    }

    TempDir dir;
    LoopbackHttpServer server;
};

// Three ways to have nothing to do. In none of them is a file requested or the "temp" folder
// created.
TEST_F(UpdateRunTest, MatchingFilesEmptyListAndNullAreUpToDate) {
    WriteFile("a.txt", "same");
    for (const std::string& list :
         {ListJson({{"a.txt", Md5Hex("same")}}), std::string("[]"), std::string("null")}) {
        serveList(list);
        UpdateRun run(base(), kProgram);
        EXPECT_EQ(runToEnd(run), UpToDate) << list;
        EXPECT_STREQ(run.statusText(), "已经是最新版本");
    }
    EXPECT_EQ(fileRequests("a.txt"), 0);
    EXPECT_FALSE(fs::exists("temp"));
}

// A reply to the list request that must not lead to an update. `failTimes` makes the first
// requests fail, whatever the body is.
struct BadList {
    const char* name;
    std::string body;
    int failTimes;
};

void PrintTo(const BadList& value, std::ostream* out) {
    *out << value.name;
}

class UpdateRunBadListTest : public UpdateRunTest, public ::testing::WithParamInterface<BadList> {};

TEST_P(UpdateRunBadListTest, EndsInListFailed) {
    server.setRoute("/static/update/filelist.json",
                    HttpRoute{.body = GetParam().body, .failTimes = GetParam().failTimes});
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(runToEnd(run), ListFailed);
    EXPECT_STREQ(run.statusText(), "加载动图.");
    // A list counts as a whole or not at all: in NumberElement the first entry is fine, yet it is
    // not kept.
    EXPECT_TRUE(run.serverFiles().empty());
}

// NoReply has a valid body, so only its 100 failures, far more than a run makes attempts, can end
// it in ListFailed.
INSTANTIATE_TEST_SUITE_P(
    Lists, UpdateRunBadListTest,
    ::testing::Values(BadList{"ObjectRoot", R"({"FILE":"a","MD5":"b"})", 0},
                      BadList{"NotJson", "<html>404</html>", 0}, BadList{"Empty", "", 0},
                      BadList{"NumberElement", R"([{"FILE":"a","MD5":"b"}, 5])", 0},
                      BadList{"NumberMember", R"([{"FILE":7,"MD5":"b"}])", 0},
                      BadList{"TrailingJunk", "[] junk", 0}, BadList{"NoReply", "[]", 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the connection itself is refused, while in the NoReply case a server is there but fails the
// requests.
TEST_F(UpdateRunTest, NoServerEndsInListFailed) {
    RefusedPort closed;
    ASSERT_NE(closed.port(), 0);
    UpdateRun run(closed.url("/static/update/"), kProgram);
    EXPECT_EQ(runToEnd(run), ListFailed);
}

// Covers a changed, an unchanged and a new file in one run. The list is joined from two texts: the
// first opens the array with an outdated digest for "vorplex", and substr(1) cuts the bracket that
// ListJson puts in front of the remaining entries.
TEST_F(UpdateRunTest, DownloadsChangedFilesAndInstallsThemKeepingPermissions) {
    WriteFile("vorplex", "old program");
    ::chmod("vorplex", 0755);
    WriteFile("same.txt", "unchanged");
    std::string program = "new program";
    // The length of 7 keeps the NUL byte and what follows it, so the test also shows that binary
    // content survives download and copy.
    std::string picture("\x89PNG\0\1\2", 7);
    // A later entry for the same file replaces the earlier digest.
    serveList(R"([{"FILE":"vorplex","MD5":"0123"},)" + ListJson({{"vorplex", Md5Hex(program)},
                                                                 {"same.txt", Md5Hex("unchanged")},
                                                                 {"new.png", Md5Hex(picture)}})
                                                           .substr(1));
    serveFile("vorplex", program);
    serveFile("new.png", picture);

    UpdateRun run(base(), dir.file("vorplex"));
    EXPECT_EQ(runToEnd(run), Installed);
    EXPECT_STREQ(run.statusText(), "升级成功,请重新启动.");
    EXPECT_EQ(ReadFile("vorplex"), program);
    EXPECT_EQ(ReadFile("new.png"), picture);
    // A replaced file takes over the mode of the old one, here 0755, so the program stays
    // executable. A file that was not there before gets 0644.
    EXPECT_EQ(ModeOf("vorplex"), 0755u);
    EXPECT_EQ(ModeOf("new.png"), 0644u);
    EXPECT_EQ(fileRequests("same.txt"), 0);
    // After a successful installation neither the old copy that was set aside nor the download in
    // "temp" is left.
    EXPECT_FALSE(fs::exists("vorplex.old"));
    EXPECT_FALSE(fs::exists("temp/vorplex"));
    EXPECT_EQ(run.failed().size(), 0u);
    // Downloads join `ready` as they complete, so their order follows the network.
    std::vector<std::string> ready = run.ready();
    std::sort(ready.begin(), ready.end());
    EXPECT_EQ(ready, (std::vector<std::string>{"new.png", "vorplex"}));
}

// The digest decides whether a file in "temp" is usable, so what an earlier run downloaded
// completely is not fetched again.
TEST_F(UpdateRunTest, VerifiedFileInTempIsInstalledWithoutDownload) {
    WriteFile("a.txt", "old");
    fs::create_directory("temp");
    WriteFile("temp/a.txt", "new");
    serveList(ListJson({{"a.txt", Md5Hex("new")}}));
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(runToEnd(run), Installed);
    EXPECT_EQ(fileRequests("a.txt"), 0);
    EXPECT_EQ(ReadFile("a.txt"), "new");
    EXPECT_FALSE(fs::exists("temp/a.txt"));
}

TEST_F(UpdateRunTest, StaleTempFileIsReplacedByTheDownload) {
    fs::create_directory("temp");
    WriteFile("temp/a.txt", "half a download");
    serveList(ListJson({{"a.txt", Md5Hex("whole")}}));
    serveFile("a.txt", "whole");
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(runToEnd(run), Installed);
    EXPECT_EQ(ReadFile("a.txt"), "whole"); // not appended to the stale bytes
}

// A wrong digest is final after one request, unlike a failed transfer, which is repeated.
// Installation begins only once all files are ready, so the good "b.txt" is not installed either.
TEST_F(UpdateRunTest, WrongDigestIsNotRetriedAndReplacesNothing) {
    WriteFile("a.txt", "old");
    serveList(ListJson({{"a.txt", Md5Hex("expected")}, {"b.txt", Md5Hex("b")}}));
    serveFile("a.txt", "tampered");
    serveFile("b.txt", "b");
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(runToEnd(run), DownloadFailed);
    EXPECT_STREQ(run.statusText(), "加载动图.");
    EXPECT_EQ(fileRequests("a.txt"), 1);
    EXPECT_EQ(ReadFile("a.txt"), "old");
    EXPECT_FALSE(fs::exists("temp/a.txt"));
    EXPECT_FALSE(fs::exists("b.txt"));
    EXPECT_EQ(ReadFile("temp/b.txt"), "b"); // kept for the next run
}

// A file gets one attempt and three repeats, four requests in all. "a.txt" fails three times and
// arrives with the fourth; "b.txt" fails four times and is given up, which ends the whole run
// without installing "a.txt".
TEST_F(UpdateRunTest, ThreeFailuresThenSuccessInstallsAndFourFailuresGiveUp) {
    serveList(ListJson({{"a.txt", Md5Hex("a")}, {"b.txt", Md5Hex("b")}}));
    serveFile("a.txt", "a", 3);
    serveFile("b.txt", "b", 4);
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(runToEnd(run), DownloadFailed);
    EXPECT_EQ(fileRequests("a.txt"), 4);
    EXPECT_EQ(fileRequests("b.txt"), 4);
    EXPECT_EQ(run.failed(), std::vector<std::string>{"b.txt"});
    EXPECT_EQ(ReadFile("temp/a.txt"), "a");

    serveFile("a.txt", "a", 3);
    UpdateRun next(base(), kProgram);
    serveList(ListJson({{"a.txt", Md5Hex("a")}}));
    // The first run left a verified "a.txt" here. With it in place the second run would install it
    // without a download, and the retries would not be tested.
    fs::remove("temp/a.txt");
    EXPECT_EQ(runToEnd(next), Installed);
    EXPECT_EQ(ReadFile("a.txt"), "a");
}

class UpdateRunUnsafePathTest : public UpdateRunTest,
                                public ::testing::WithParamInterface<const char*> {};

// The server answers every one of these names with the listed content, so only the refusal
// itself keeps the bytes from landing outside the working directory; the rest of the list is
// the program's own and still installs.
TEST_P(UpdateRunUnsafePathTest, IsRefusedAndTheRestInstalls) {
    // ABSOLUTE, PARENT and DEEP are placeholders, because the real path contains the name of the
    // temporary folder, which is known only at run time. For a working directory /tmp/abc they
    // become /tmp/vorplex-escape-abc, ../vorplex-escape-abc and temp/../../vorplex-escape-abc.
    std::string file = GetParam();
    std::string outside =
        (dir.path().parent_path() / ("vorplex-escape-" + dir.path().filename().string())).string();
    if (file == "ABSOLUTE")
        file = outside;
    else if (file == "PARENT")
        file = "../" + fs::path(outside).filename().string();
    else if (file == "DEEP")
        file = "temp/../../" + fs::path(outside).filename().string();
    // With "sub" present, names such as "sub/../../x" would resolve on disk, so a missing folder
    // cannot be what stops them.
    fs::create_directory("sub");
    serveList(ListJson({{file, Md5Hex("evil")}, {"good.txt", Md5Hex("good")}}));
    serveFile(file, "evil");
    serveFile("good.txt", "good");
    UpdateRun run(base(), kProgram);
    run.setReporter([](const std::string&) {});
    EXPECT_EQ(runToEnd(run), Installed);
    // A refused entry is not a failed one: it is listed in refused(), leaves failed() empty and
    // does not keep the run from reaching Installed.
    EXPECT_EQ(run.refused(), (std::vector<std::pair<std::string, UpdatePathVerdict>>{
                                 {file, UpdatePathVerdict::Unsafe}}));
    EXPECT_TRUE(run.failed().empty());
    EXPECT_EQ(ReadFile("good.txt"), "good");
    EXPECT_EQ(fileRequests(file), 0);
    EXPECT_FALSE(fs::exists(outside));
    // The path lies beside the temporary folder and not in it, so a file that did escape has to be
    // removed here.
    fs::remove(outside);
}

INSTANTIATE_TEST_SUITE_P(Names, UpdateRunUnsafePathTest,
                         ::testing::Values("ABSOLUTE", "PARENT", "DEEP", "sub/../../x", "sub//x",
                                           "sub/", "", "sub\\x", "temp/x"));

// Something already on disk at a place the update would use. The type in `keptType` is compared
// without following links, so a link must still be a link afterwards.
struct InTheWayCase {
    const char* name;
    std::string file;
    // Prepares the working directory; outside is a folder next to it holding "evil" ("mine")
    // and "same" ("evil"), which no run may change.
    std::function<void(const fs::path& outside)> setUp;
    std::string kept; // still of its kind afterwards
    fs::file_type keptType;
};

void PrintTo(const InTheWayCase& value, std::ostream* out) {
    *out << value.name;
}

class UpdateRunInTheWayTest : public UpdateRunTest,
                              public ::testing::WithParamInterface<InTheWayCase> {};

// Links and folders already in the working directory decide nothing: the file fails, nothing is
// written or removed through a link, and what was in the way stays as it was.
TEST_P(UpdateRunInTheWayTest, FileFailsAndNothingChanges) {
    const InTheWayCase& param = GetParam();
    fs::path outside = dir.path().parent_path() / ("vorplex-outside-" + std::string(param.name) +
                                                   dir.path().filename().string());
    fs::create_directory(outside);
    // The two files catch different mistakes. Writing through a link would change "evil" from
    // "mine"; "same" already has the listed content, so reading through a link would make the run
    // believe it is up to date.
    WriteFile((outside / "evil").string(), "mine");
    WriteFile((outside / "same").string(), "evil");
    // Runs after the outside folder has been filled, because most cases place links that point to
    // it.
    param.setUp(outside);
    serveList(ListJson({{param.file, Md5Hex("evil")}}));
    serveFile(param.file, "evil");

    UpdateRun run(base(), kProgram);
    // The obstacle is found before the download, so the run fails without having asked the server
    // for the file.
    EXPECT_EQ(runToEnd(run), DownloadFailed);
    EXPECT_EQ(run.failed(), std::vector<std::string>{param.file});
    EXPECT_EQ(fileRequests(param.file), 0);
    EXPECT_EQ(ReadFile((outside / "evil").string()), "mine");
    EXPECT_EQ(ReadFile((outside / "same").string()), "evil");
    // symlink_status looks at the link itself; plain status would report the folder or file behind
    // it and miss that a link had been replaced.
    EXPECT_EQ(fs::symlink_status(param.kept).type(), param.keptType);
    // The nested call also notices a dangling link, which fs::exists on the bare path would report
    // as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(param.file + ".old")));
    fs::remove_all(outside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateRunInTheWayTest,
    ::testing::Values(
        InTheWayCase{"LinkedFolder", "lib/evil",
                     [](const fs::path& outside) {
                         // The folder in "temp" is a real one, so a missing place for the download
                         // cannot be the cause of the failure.
                         fs::create_directory_symlink(outside, "lib");
                         fs::create_directories("temp/lib");
                     },
                     "lib", fs::file_type::symlink},
        // The local digest is not read through the link either, or the run would be up to date.
        InTheWayCase{"DigestBehindLinkedFolder", "lib/same",
                     [](const fs::path& outside) {
                         fs::create_directory_symlink(outside, "lib");
                         fs::create_directories("temp/lib");
                     },
                     "lib", fs::file_type::symlink},
        InTheWayCase{"LinkedTempFolder", "lib/evil",
                     [](const fs::path& outside) {
                         // The reverse of the cases above: the target folder is real and the link
                         // sits on the download side.
                         fs::create_directories("lib");
                         fs::create_directories("temp");
                         fs::create_directory_symlink(outside, "temp/lib");
                     },
                     "temp/lib", fs::file_type::symlink},
        InTheWayCase{"LinkedFile", "evil",
                     [](const fs::path& outside) {
                         // Here the file itself is a link. Its target holds "mine", so the digest
                         // differs from the listed one and an update would be due.
                         fs::create_symlink(outside / "evil", "evil");
                         fs::create_directories("temp");
                     },
                     "evil", fs::file_type::symlink},
        InTheWayCase{"Folder", "library",
                     [](const fs::path&) {
                         // A folder stands where the list wants a file. Moving it aside or
                         // deleting it would take the user's file in it along.
                         fs::create_directories("library");
                         WriteFile("library/my.gif", "mine");
                     },
                     "library/my.gif", fs::file_type::regular}),
    [](const auto& info) { return std::string(info.param.name); });

// The digest is checked once more at installation, because a file in "temp" can change after its
// download was verified.
TEST_F(UpdateRunTest, DownloadChangedInTempBeforeInstallationIsNotInstalled) {
    WriteFile("a.txt", "old");
    serveList(ListJson({{"a.txt", Md5Hex("new")}}));
    serveFile("a.txt", "new");
    UpdateRun run(base(), kProgram);
    run.Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The state moves on in Tick(), so leaving the loop at Downloaded holds the run between the
    // last download and the installation.
    while (run.state() != Downloaded && !run.ended() &&
           std::chrono::steady_clock::now() < deadline) {
        run.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(run.state(), Downloaded);
    WriteFile("temp/a.txt", "newnew"); // as two list names for one file once appended twice
    // A single tick carries out the installation, which finds the changed digest and leaves the
    // old file in place.
    run.Tick();
    EXPECT_EQ(run.state(), InstallFailed);
    EXPECT_EQ(ReadFile("a.txt"), "old");
    EXPECT_FALSE(fs::exists("a.txt.old"));
}

TEST_F(UpdateRunTest, FailedCopyPutsTheOldFileBackAndKeepsTheOthers) {
    WriteFile("a.txt", "old a");
    WriteFile("b.txt", "old b");
    fs::create_directory("temp");
    WriteFile("temp/a.txt", "new a");
    WriteFile("temp/b.txt", "new b");
    serveList(ListJson({{"a.txt", Md5Hex("new a")}, {"b.txt", Md5Hex("new b")}}));
    UpdateRun run(base(), kProgram);
    // The prefix test on `to` breaks the copy for "b.txt" alone; "a.txt" goes through the real
    // copy. Leaving a partial file behind and returning false forces the run to delete the
    // fragment and put the old file back.
    run.setCopyFunction([](const std::string& from, const std::string& to, unsigned mode) {
        if (to.rfind("b.txt", 0) == 0) {
            WriteFile(to, "partial"); // a copy that broke off half-way
            return false;
        }
        return UpdateRun::CopyFileContents(from, to, mode);
    });
    EXPECT_EQ(runToEnd(run), InstallFailed);
    EXPECT_STREQ(run.statusText(), "安装失败.");
    // Files are replaced one by one and not as a unit: "a.txt" keeps its new content although the
    // run ends in InstallFailed.
    EXPECT_EQ(ReadFile("a.txt"), "new a");
    EXPECT_EQ(ReadFile("b.txt"), "old b");
    // Nothing is left beside them: no old copy, no broken-off new one.
    std::vector<std::string> names;
    // Listing the whole directory finds leftovers under whatever name they have, not just the
    // expected ".old".
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "temp"}));
}

TEST_F(UpdateRunTest, MissingFoldersFailTheDownloadOrTheInstallation) {
    // No "temp/sub": the download cannot be written.
    serveList(ListJson({{"sub/a.txt", Md5Hex("a")}}));
    serveFile("sub/a.txt", "a");
    // The run does not create subfolders in "temp", so a file in a new folder cannot be stored and
    // counts as a failed download.
    UpdateRun first(base(), kProgram);
    EXPECT_EQ(runToEnd(first), DownloadFailed);

    // Verified in "temp/sub" but no "sub" in the working directory: the copy fails.
    fs::create_directories("temp/sub");
    // With the verified file already in place the run gets past the downloads, and the missing
    // target folder shows up at the installation instead.
    WriteFile("temp/sub/a.txt", "a");
    UpdateRun second(base(), kProgram);
    EXPECT_EQ(runToEnd(second), InstallFailed);
    EXPECT_FALSE(fs::exists("sub"));
}

// The stale copy is found by the program's own name plus ".old", here "vorplex.old", so other
// files with that ending survive. Creating a run does this cleanup but starts nothing; the state
// stays NotStarted.
TEST_F(UpdateRunTest, CreatingARunDeletesTheStaleProgramCopyOnly) {
    WriteFile("vorplex.old", "last version");
    WriteFile("other.old", "kept");
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(run.exeName(), "vorplex");
    EXPECT_FALSE(fs::exists("vorplex.old"));
    EXPECT_TRUE(fs::exists("other.old"));
    EXPECT_EQ(run.state(), NotStarted);
    EXPECT_STREQ(run.statusText(), "启动");
}

TEST_F(UpdateRunTest, EndingARunDuringDownloadsCancelsThem) {
    serveList(ListJson({{"big.bin", Md5Hex(std::string(30000, 'b'))}}));
    // The server stops after 10000 of 30000 bytes, so the progress cannot rise above about a third
    // and the download cannot finish by itself.
    server.setRoute("/static/update/big.bin",
                    HttpRoute{.body = std::string(30000, 'b'), .holdAfterBytes = 10000});
    // Held by pointer, so the test can destroy the run at a chosen moment while the transfer is
    // still open.
    auto run = std::make_unique<UpdateRun>(base(), kProgram);
    run->Start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (run->state() != Downloading && !run->ended() &&
           std::chrono::steady_clock::now() < deadline) {
        run->Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(run->state(), Downloading);
    EXPECT_EQ(run->downloadCount(), 1u);
    // The dialog's progress display: the share of the running downloads' bytes received; the
    // server holds the rest of the body, so the download is still running throughout.
    double seen = 0;
    // The first bytes may take several ticks to arrive, so the loop goes on until the progress
    // leaves zero, and the range is checked each time round.
    while (seen == 0 && std::chrono::steady_clock::now() < deadline) {
        run->Tick();
        EXPECT_GE(run->progress(), 0);
        EXPECT_LE(run->progress(), 1);
        seen = run->progress();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 1);
    run.reset(); // the worker must not touch the freed downloads afterwards
    EXPECT_FALSE(fs::exists("big.bin"));
}

} // namespace
} // namespace vp

namespace vp {
namespace {

// One combination of how the run ended and how the dialog was left, with the expected exit and
// whether the program is started again.
struct EndingCase {
    const char* name;
    bool installed; // the run reaches Installed, else UpToDate
    UpdateEnding ending;
    UpdateExit exit;
    bool restarts;
};

void PrintTo(const EndingCase& value, std::ostream* out) {
    *out << value.name;
}

class EndUpdateRunTest : public UpdateRunTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndUpdateRunTest, RestartsOnlyAfterAnInstalledUpdateAndTheUseNowButton) {
    const EndingCase& param = GetParam();
    WriteFile("vorplex", "old");
    // The new program already lies verified in "temp", so the installing cases need no download.
    // With the empty list the same file is ignored and the run ends in UpToDate.
    fs::create_directory("temp");
    WriteFile("temp/vorplex", "new");
    serveList(param.installed ? ListJson({{"vorplex", Md5Hex("new")}}) : std::string("[]"));
    auto run = std::make_unique<UpdateRun>(base(), dir.file("vorplex"));
    ASSERT_EQ(runToEnd(*run), param.installed ? Installed : UpToDate);

    std::vector<std::vector<std::string>> spawned;
    // Stores the path followed by the arguments, so a restart shows up as the program's path
    // twice: once as the path and once as argument zero.
    auto spawn = [&](const std::string& path, const std::vector<std::string>& arguments) {
        std::vector<std::string> call{path};
        call.insert(call.end(), arguments.begin(), arguments.end());
        spawned.push_back(call);
        return true;
    };
    // The run is handed over by move and must not be used afterwards; `param` and `spawned` are
    // all the checks below need.
    EXPECT_EQ(EndUpdateRun(std::move(run), param.ending, spawn), param.exit);
    if (param.restarts)
        EXPECT_EQ(spawned, (std::vector<std::vector<std::string>>{
                               {dir.file("vorplex"), dir.file("vorplex")}}));
    else
        EXPECT_TRUE(spawned.empty());
}

// An installed update makes the program quit either way, since the old one is still running, and
// the button decides on the restart. Without an update the use-now button goes on in the running
// program, and closing quits it.
INSTANTIATE_TEST_SUITE_P(
    Endings, EndUpdateRunTest,
    ::testing::Values(
        EndingCase{"InstalledUseNow", true, UpdateEnding::UseNow, UpdateExit::Quit, true},
        EndingCase{"InstalledClose", true, UpdateEnding::CloseButton, UpdateExit::Quit, false},
        EndingCase{"UpToDateUseNow", false, UpdateEnding::UseNow, UpdateExit::Continue, false},
        EndingCase{"UpToDateClose", false, UpdateEnding::CloseButton, UpdateExit::Quit, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp

namespace vp {
namespace {

// What a hostile or broken server can do must end the run, never the program or its memory.
TEST_F(UpdateRunTest, DeeplyNestedListEndsInListFailed) {
    // The brackets balance, so the text is valid JSON and its depth alone must lead to ListFailed,
    // without an exception leaving the run.
    serveList(std::string(5000, '[') + std::string(5000, ']'));
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(runToEnd(run), ListFailed);
}

TEST_F(UpdateRunTest, EndlessListStopsAtItsCap) {
    server.setRoute("/static/update/filelist.json", HttpRoute{.body = "[", .endless = true});
    UpdateRun run(base(), kProgram);
    // Allows 60 seconds, because the reply has to grow up to the cap before the run gives up.
    EXPECT_EQ(runToEnd(run, 60), ListFailed);
    // A result other than 0 means the transfer was broken off and not taken for a complete,
    // shorter list.
    EXPECT_NE(run.listAgent().result(), 0);
    // Checks the capacity, not the size: a buffer that doubles as it grows could reserve more than
    // the cap while holding less.
    EXPECT_LE(run.listAgent().body().capacity(), run.limits().maxListBytes);
}

TEST_F(UpdateRunTest, EndlessOrStalledFilesAndStalledListFail) {
    UpdateLimits limits;
    // The limits are lowered to 1 MiB (1048576 bytes) and one second of silence, which lets both
    // failures happen soon. They must be set before the run starts.
    limits.maxFileBytes = 1 << 20;
    limits.stallSeconds = 1;
    serveList(ListJson({{"endless.bin", Md5Hex("x")}, {"stalled.bin", Md5Hex("0123456789")}}));
    server.setRoute("/static/update/endless.bin", HttpRoute{.body = "x", .endless = true});
    // Sends 3 of 10 bytes and then goes silent with the connection open, so only the stall limit
    // can end the attempt.
    server.setRoute("/static/update/stalled.bin",
                    HttpRoute{.body = "0123456789", .holdAfterBytes = 3});
    UpdateRun run(base(), kProgram);
    run.setLimits(limits);
    EXPECT_EQ(runToEnd(run, 60), DownloadFailed);
    EXPECT_EQ(run.failed().size(), 2u);
    // Hitting the size cap or the stall limit is treated like a failed transfer, so both files use
    // up all four attempts, unlike a file with a wrong digest.
    EXPECT_EQ(fileRequests("endless.bin"), 4);
    EXPECT_EQ(fileRequests("stalled.bin"), 4);
    EXPECT_FALSE(fs::exists("endless.bin"));
    EXPECT_FALSE(fs::exists("temp/endless.bin"));

    // The stall limit covers the list as well: the server sends "[" and holds back the rest.
    server.setRoute("/static/update/filelist.json", HttpRoute{.body = "[]", .holdAfterBytes = 1});
    UpdateRun stalledList(base(), kProgram);
    stalledList.setLimits(limits);
    EXPECT_EQ(runToEnd(stalledList, 60), ListFailed);
}

TEST_F(UpdateRunTest, AtMostFourDownloadsRunAtOnce) {
    std::vector<ListEntry> entries;
    for (int i = 0; i < 6; ++i) {
        std::string file = "f" + std::to_string(i);
        entries.push_back({file, Md5Hex(file)});
        // With the hold at 0 bytes no content arrives, so a download that has started keeps its
        // slot until the holds are released.
        server.setRoute("/static/update/" + file, HttpRoute{.body = file, .holdAfterBytes = 0});
    }
    serveList(ListJson(entries));
    UpdateRun run(base(), kProgram);
    run.Start();
    // Counts on the server's side, so a transfer opened by mistake is noticed even if the run does
    // not report it.
    auto requested = [&] {
        int count = 0;
        for (const ListEntry& entry : entries)
            count += fileRequests(entry.file);
        return count;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (requested() < 4 && std::chrono::steady_clock::now() < deadline) {
        run.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Held replies keep the first four running; more ticks must not start a fifth.
    for (int i = 0; i < 50; ++i) {
        run.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(requested(), 4);
    // downloadCount() includes the files still waiting for a slot, so it is 6 while 4 are running.
    EXPECT_EQ(run.runningDownloads(), 4u);
    EXPECT_EQ(run.downloadCount(), 6u);
    server.releaseHolds();
    while (!run.ended() && std::chrono::steady_clock::now() < deadline) {
        run.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(run.state(), Installed);
    // Exactly one request for each file: the two that waited were started later, and no held one
    // was repeated.
    EXPECT_EQ(requested(), 6);
    EXPECT_EQ(ReadFile("f5"), "f5");
}

// An empty reply is a valid file, and an empty file on disk differs from a missing one. If it had
// no digest, the second run would download it again and never become up to date.
TEST_F(UpdateRunTest, EmptyFileIsInstalledAndThenUpToDate) {
    serveList(ListJson({{"empty.dat", Md5Hex("")}}));
    serveFile("empty.dat", "");
    UpdateRun run(base(), kProgram);
    EXPECT_EQ(runToEnd(run), Installed);
    EXPECT_TRUE(fs::is_regular_file("empty.dat"));
    EXPECT_EQ(fs::file_size("empty.dat"), 0u);
    UpdateRun next(base(), kProgram);
    EXPECT_EQ(runToEnd(next), UpToDate);
}

// Elements without a name and a digest ask for nothing, so they are neither refused nor
// downloaded, and the run can still end in UpToDate.
TEST_F(UpdateRunTest, ElementsWithoutFileAndDigestAreUpToDate) {
    WriteFile("a.txt", "a");
    for (const std::string& list :
         {std::string("[null, {}]"),
          R"([{}, {"FILE":null,"MD5":null}, {"FILE":"a.txt","MD5":")" + Md5Hex("a") + "\"}]"}) {
        serveList(list);
        UpdateRun run(base(), kProgram);
        EXPECT_EQ(runToEnd(run), UpToDate) << list;
    }
    EXPECT_FALSE(fs::exists("temp"));
}

// Opening a FIFO for reading or writing waits for its other end: the run must not.
TEST_F(UpdateRunTest, FifosNamedByTheListDoNotBlock) {
    // The two FIFOs stand in different places: "pipe" is where a file would be installed, the
    // other where a download would be stored. The first is in the way and fails its file, the
    // second is replaced.
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    fs::create_directory("temp");
    ASSERT_EQ(::mkfifo("temp/a.txt", 0600), 0);
    serveList(ListJson({{"pipe", Md5Hex("p")}, {"a.txt", Md5Hex("a")}}));
    serveFile("pipe", "p");
    serveFile("a.txt", "a");
    // Should a FIFO be opened, this opens its other ends after a while so the test ends and fails.
    std::atomic<bool> finished{false};
    std::atomic<bool> unblocked{false};
    // A Tick() stuck in open() would not return to the deadline check in runToEnd, so another
    // thread has to free it. It does so after 20 seconds and sets `unblocked`, which fails the
    // test.
    std::thread watchdog([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!finished && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (finished)
            return;
        unblocked = true;
        for (const char* fifo : {"pipe", "temp/a.txt"}) {
            // The reader is opened first, because a non-blocking open for writing fails on a FIFO
            // without a reader. O_NONBLOCK keeps the watchdog from getting stuck itself.
            int reader = ::open(fifo, O_RDONLY | O_NONBLOCK);
            int writer = ::open(fifo, O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            if (reader >= 0)
                ::close(reader);
        }
    });
    UpdateRun run(base(), kProgram);
    UpdateState end = runToEnd(run, 30);
    // Set before the join, or the watchdog would wait out its 20 seconds and report a blocked run.
    finished = true;
    watchdog.join();
    EXPECT_FALSE(unblocked);
    EXPECT_EQ(end, DownloadFailed);
    EXPECT_EQ(run.failed(), std::vector<std::string>{"pipe"});
    EXPECT_EQ(fs::symlink_status("pipe").type(), fs::file_type::fifo);
    EXPECT_EQ(ReadFile("temp/a.txt"), "a"); // the stale FIFO gave way to the verified download
}

TEST_F(UpdateRunTest, InstalledFileNeverKeepsSetuidOrSetgid) {
    WriteFile("prog", "old");
    ASSERT_EQ(::chmod("prog", 06755), 0);
    // Makes sure the disk really took the setuid and setgid bits; had it dropped them, the checks
    // below would prove nothing.
    ASSERT_EQ(ModeOf("prog"), 06755u);
    serveList(ListJson({{"prog", Md5Hex("new")}}));
    serveFile("prog", "new");
    unsigned copiedWith = 0;
    UpdateRun run(base(), kProgram);
    // Notes the mode handed to the copy, which shows that the run removes the bits beforehand:
    // 06755 becomes 0755. Checking only the finished file would not tell which of the two steps
    // did it.
    run.setCopyFunction([&](const std::string& from, const std::string& to, unsigned mode) {
        copiedWith = mode;
        return UpdateRun::CopyFileContents(from, to, mode);
    });
    EXPECT_EQ(runToEnd(run), Installed);
    EXPECT_EQ(ReadFile("prog"), "new");
    EXPECT_EQ(copiedWith, 0755u);
    EXPECT_EQ(ModeOf("prog"), 0755u);
    // The copy itself refuses such bits from any caller.
    WriteFile("src", "s");
    // Called directly with setuid in the mode: 04777 ends as 0777. The full 0777 also means that a
    // umask such as 022 does not cut the requested permissions.
    ASSERT_TRUE(UpdateRun::CopyFileContents("src", "dst", 04777));
    EXPECT_EQ(ModeOf("dst"), 0777u);
}

} // namespace
} // namespace vp
