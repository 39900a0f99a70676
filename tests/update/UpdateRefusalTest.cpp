// The update replaces the program's own files only. A list naming the user's works, the settings,
// the download folder or (unsigned) the server's address gets those entries refused and reported
// while the rest installs; with an update key in the build, a list whose signature does not
// verify installs nothing at all.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/update/RunToEnd.h"
#include "tests/update/TestSigningKey.h"
#include "update/FileListSignature.h"
#include "update/Md5.h"
#include "update/UpdateRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::HttpRoute;
using testing::LoopbackHttpServer;
using testing::ReadFile;
using testing::TempDir;
using testing::TestSigningKey;
using testing::WriteFile;

// Serves as the address on the server and as the prefix cut from requested paths. File names are
// appended directly, so the trailing slash has to stay.
constexpr const char* kFolder = "/static/update/";

std::string JsonText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
    return quoted + "\"";
}

// Sets up a working directory in which the content tells who wrote a file: "mine" is the user's,
// "old program" the installed one, and "new program" or "evil" came from the server.
class UpdateRefusalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a port there is no server to ask, and the failures that followed would say
        // nothing about refusals.
        ASSERT_NE(server.port(), 0);
        fs::create_directories("gif");
        fs::create_directories("movies");
        fs::create_directories("temp");
        for (const char* mine : {"gif/a.gif", "movies/a.clip", "Vorplex.ini", "Config.ini"})
            WriteFile(mine, "mine");
        WriteFile("vorplex", "old program");
    }

    // A list of `names` and the program, the server answering each with content of the
    // listed digest, so only the refusal keeps a name from being written.
    std::string serveList(const std::vector<std::string>& names) {
        std::string list =
            "[{\"FILE\":\"vorplex\",\"MD5\":" + JsonText(Md5Hex("new program")) + "}";
        for (const std::string& name : names)
            list += ",{\"FILE\":" + JsonText(name) + ",\"MD5\":" + JsonText(Md5Hex("evil")) + "}";
        list += "]";
        server.setRoute(std::string(kFolder) + "filelist.json", HttpRoute{.body = list});
        server.setRoute(std::string(kFolder) + "vorplex", HttpRoute{.body = "new program"});
        for (const std::string& name : names)
            server.setRoute(std::string(kFolder) + name, HttpRoute{.body = "evil"});
        // The caller gets the very text that is served, because a signature covers its exact
        // bytes.
        return list;
    }

    UpdateState runToEnd(UpdateRun& run) {
        // Set before the run is driven, so that no report is missed. The lambda holds `this`, so
        // the run must not outlive the fixture.
        run.setReporter([this](const std::string& message) { reports.push_back(message); });
        return testing::RunToEnd(run);
    }

    // The paths the run asked the server for, besides the list and its signature.
    std::set<std::string> filesAskedFor() const {
        std::set<std::string> paths;
        // rfind with position 0 tests for a prefix, which leaves out names that merely continue
        // "filelist.json". A set is returned, so repeated requests for one file show up once.
        for (const testing::HttpRequest& request : server.requests())
            if (request.path.rfind(std::string(kFolder) + "filelist.json", 0) != 0)
                paths.insert(request.path.substr(std::string(kFolder).size()));
        return paths;
    }

    // Declared first, so it is constructed before the server and destroyed after it; the working
    // directory exists for the server's whole life.
    TempDir dir;
    LoopbackHttpServer server;
    std::vector<std::string> reports;
};

TEST_F(UpdateRefusalTest, TheUsersFilesAreRefusedAndReportedAndTheProgramStillInstalls) {
    // Spellings that reach the same few places by case, a trailing dot, "./", a backslash, ".." or
    // an absolute path. They must all differ, since the number of reports is compared with the
    // length of this list.
    const std::vector<std::string> refused{
        "gif/a.gif",     "GIF/a.gif",     "Gif./a.gif",       "gif",
        "movies/a.clip", "MOVIES/a.clip", "Vorplex.ini",      "vorplex.INI",
        "temp/x",        "Temp/vorplex",  "Config.ini",       "config.ini",
        "./gif/a.gif",   "gif\\a.gif",    "sub/../gif/a.gif", dir.file("gif/a.gif")};
    serveList(refused);
    UpdateRun run(server.url(kFolder), kFolder);
    run.setPublicKey(""); // a build without an update key: the list is never signed
    ASSERT_EQ(runToEnd(run), Installed);

    EXPECT_EQ(ReadFile("vorplex"), "new program");
    // Refused names are not even requested, so the refusal comes before the download and not just
    // before the installation.
    EXPECT_EQ(filesAskedFor(), std::set<std::string>{"vorplex"});
    for (const char* mine : {"gif/a.gif", "movies/a.clip", "Vorplex.ini", "Config.ini"})
        EXPECT_EQ(ReadFile(mine), "mine") << mine;
    EXPECT_FALSE(fs::exists("temp/x"));
    // Counts on a disk that tells "GIF" from "gif"; on one that ignores case the existing folder
    // would be found here.
    EXPECT_FALSE(fs::exists("GIF"));
    EXPECT_TRUE(fs::is_directory("gif"));

    std::set<std::string> refusedNames;
    for (const auto& [file, verdict] : run.refused()) {
        refusedNames.insert(file);
        EXPECT_NE(verdict, UpdatePathVerdict::Installable) << file;
    }
    EXPECT_EQ(refusedNames, std::set<std::string>(refused.begin(), refused.end()));
    // Each refusal is told once, by name.
    ASSERT_EQ(reports.size(), refused.size());
    for (const std::string& name : refused) {
        // The quotes keep a short name from matching inside a longer one: "gif" with its quotes
        // does not occur in "gif/a.gif" with its own.
        std::string quoted = "\"" + name + "\"";
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                                [&](const std::string& report) {
                                    return report.find(quoted) != std::string::npos;
                                }),
                  1)
            << name;
    }
}

// One way the server can answer for the signature, and whether the list may then install.
struct SignatureCase {
    const char* name;
    // The signature the server keeps beside the list; nullopt: it has none (404 page).
    std::function<std::optional<std::string>(const TestSigningKey& key, const std::string& list)>
        signature;
    bool installs;
};

// Without this, GoogleTest would print the struct as raw bytes in its messages.
void PrintTo(const SignatureCase& value, std::ostream* out) {
    *out << value.name;
}

class UpdateSignatureTest : public UpdateRefusalTest,
                            public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(UpdateSignatureTest, OnlyAListSignedWithTheBuildsKeyInstallsAndMayNameTheServer) {
    TestSigningKey key;
    // One name that a signature makes installable and one that stays the user's even then.
    const std::string list = serveList({"Config.ini", "gif/a.gif"});
    std::optional<std::string> signature = GetParam().signature(key, list);
    // Without a signature no route is set, which leaves the server's reply for unknown paths.
    if (signature)
        server.setRoute(std::string(kFolder) + kFileListSignatureName,
                        HttpRoute{.body = *signature});

    UpdateRun run(server.url(kFolder), kFolder);
    run.setPublicKey(key.publicKey());
    if (GetParam().installs) {
        ASSERT_EQ(runToEnd(run), Installed);
        EXPECT_EQ(ReadFile("vorplex"), "new program");
        EXPECT_EQ(ReadFile("Config.ini"), "evil"); // the signed list may move the server
        EXPECT_EQ(ReadFile("gif/a.gif"), "mine");  // but never touches a work
        EXPECT_EQ(run.refused(), (std::vector<std::pair<std::string, UpdatePathVerdict>>{
                                     {"gif/a.gif", UpdatePathVerdict::UsersOwn}}));
        return;
    }
    // A bad signature ends the run as a failed list, before an entry is looked at for download.
    // There is one report for the whole list instead of one for each entry.
    EXPECT_EQ(runToEnd(run), ListFailed);
    EXPECT_STREQ(run.statusText(), "加载动图.");
    EXPECT_TRUE(filesAskedFor().empty());
    EXPECT_EQ(ReadFile("vorplex"), "old program");
    EXPECT_EQ(ReadFile("Config.ini"), "mine");
    EXPECT_FALSE(fs::exists("temp/vorplex"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("signature"), std::string::npos) << reports[0];
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Signatures, UpdateSignatureTest,
    ::testing::Values(SignatureCase{"Signed",
                                    [](const TestSigningKey& key, const std::string& list) {
                                        return std::optional(key.sign(list));
                                    },
                                    true},
                      SignatureCase{"NoSignature",
                                    [](const TestSigningKey&, const std::string&) {
                                        return std::optional<std::string>();
                                    },
                                    false},
                      SignatureCase{"SignatureOfAnotherList",
                                    [](const TestSigningKey& key, const std::string&) {
                                        // Made with the right key but over "[]", so it shows that
                                        // a genuine signature cannot be carried over to a
                                        // different list.
                                        return std::optional(key.sign("[]"));
                                    },
                                    false},
                      SignatureCase{"OtherKey",
                                    [](const TestSigningKey&, const std::string& list) {
                                        // A key pair made just for this call: the signature fits
                                        // the list but not the public key given to the run.
                                        return std::optional(TestSigningKey().sign(list));
                                    },
                                    false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
