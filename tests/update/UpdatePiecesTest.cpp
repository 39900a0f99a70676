/*
 * Checks the parts an update is built from, one by one and without a server: digests, list
 * parsing, path verdicts, signature checks, status texts and restarting the program. The parts
 * build on each other: a path gets a verdict that depends on whether its list is signed, and
 * reading a checked list sorts the entries by that verdict into files to install and refused ones.
 * Tests that touch the disk use bare relative names, so a TempDir has to be constructed before the
 * first file is written.
 */
#include "tests/support/TempDir.h"
#include "tests/update/TestSigningKey.h"
#include "update/FileList.h"
#include "update/FileListSignature.h"
#include "update/Md5.h"
#include "update/ProgramRestart.h"
#include "update/UpdatePath.h"
#include "update/UpdateState.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace vp {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::TestSigningKey;
using testing::WriteFile;

TEST(Md5, DigestsAreLowercaseHexAndOnlyMissingOrOddFilesHaveNone) {
    TempDir dir;
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5Hex(std::string("\0\xff", 2)), Md5Hex(std::string("\0\xff", 2)));
    WriteFile("abc", "abc");
    WriteFile("empty", "");
    EXPECT_EQ(FileMd5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // An empty file has the digest its download has, so it can be installed.
    EXPECT_EQ(FileMd5("empty"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex(""), FileMd5("empty"));
    // No digest is reported as an empty string, which cannot be mistaken for a real one of 32 hex
    // digits. A missing file, a folder and a FIFO therefore look the same to the caller.
    EXPECT_EQ(FileMd5("missing"), "");
    std::filesystem::create_directory("folder");
    EXPECT_EQ(FileMd5("folder"), "");
    // A FIFO without a writer is not waited for.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    EXPECT_EQ(FileMd5("fifo"), "");
    std::string big(200000, 'z');
    WriteFile("big", big);
    EXPECT_EQ(FileMd5("big"), Md5Hex(big)); // read in several pieces
}

TEST(FileList, ReadsFilesAndRefusesWhatIsNoList) {
    // Four elements become two entries: null and {} both fold into the empty name with an empty
    // digest, and the second "a" replaces digest "1" with "2".
    auto list = ParseFileList(R"([{"FILE":"a","MD5":"1"},null,{},{"FILE":"a","MD5":"2"}])");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (FileList{{"", ""}, {"a", "2"}}));
    // JSON null counts as an empty list, not as a refusal, so the result holds a FileList with
    // nothing in it.
    EXPECT_EQ(ParseFileList("null"), FileList{});
    // Nesting beyond the reader's limit throws inside the reader; it is a refusal here.
    for (const char* open : {"[", "{\"a\":"}) {
        std::string deep;
        for (int i = 0; i < 5000; ++i)
            deep += open;
        EXPECT_FALSE(ParseFileList(deep)) << open;
        // Balanced square brackets are well-formed JSON, so only their depth can get this text
        // refused. The unclosed text above would be refused for being incomplete as well.
        EXPECT_FALSE(ParseFileList(deep + std::string(5000, open[0] == '[' ? ']' : '}')));
    }
    // One wrong element refuses the whole list, and so does a second document after the first. The
    // explicit length 3 keeps the NUL byte in the last string, which would otherwise end at "[".
    const std::vector<std::string> bad{"{}", "[1]", R"([{"MD5":[]}])", "[] []",
                                       std::string("[\0]", 3)};
    for (const std::string& body : bad)
        EXPECT_FALSE(ParseFileList(body)) << body;
}

TEST(UpdatePath, OnlyPlainRelativePathsPass) {
    // Dots matter only when they make up a whole component, so "x..y" and "..a" pass. "temp" is
    // reserved only as the complete first component, which lets "temporary/a" and "a/temp/b"
    // through.
    for (const char* good :
         {"vorplex", "data/a.png", "a/b/c.txt", "x..y", "..a", ".a", "temporary/a", "a/temp/b"})
        EXPECT_TRUE(IsSafeUpdatePath(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "..", "../a", "a/..", "a/../b", "a//b", "a/", "a\\b",
                            "\\a", ".", "./a", "a/./b", "a/.", "temp", "temp/a"})
        EXPECT_FALSE(IsSafeUpdatePath(bad)) << bad;
    // The length of 10 makes the view reach past the NUL byte. A check that stopped there would
    // see just "a" and let the rest slip by.
    EXPECT_FALSE(IsSafeUpdatePath(std::string_view("a\0/../../b", 10)));
}

TEST(UpdatePath, TheUsersFilesAreRefusedHoweverTheyAreSpelled) {
    using enum UpdatePathVerdict;
    // One name with the verdict it gets from an unsigned and from a signed list. The trailing
    // underscores are needed because `unsigned` and `signed` are keywords.
    struct Case {
        const char* file;
        UpdatePathVerdict unsigned_;
        UpdatePathVerdict signed_;
    };
    // Names are compared without regard to case and to trailing dots or blanks of a component, so
    // "Gif. " counts as "gif" and "config.INI." as "Config.ini". An unsafe form outranks
    // ownership: "./gif/a.gif" is Unsafe, not UsersOwn.
    const Case cases[] = {
        {"gif/a.gif", UsersOwn, UsersOwn},
        {"GIF/a.gif", UsersOwn, UsersOwn},
        {"Gif. /a.gif", UsersOwn, UsersOwn}, // trailing dots and blanks vanish on some disks
        {"gif", UsersOwn, UsersOwn},
        {"movies/a.clip", UsersOwn, UsersOwn},
        {"Movies/sub/thumbnail.db", UsersOwn, UsersOwn},
        {"Vorplex.ini", UsersOwn, UsersOwn},
        {"VORPLEX.INI", UsersOwn, UsersOwn},
        {"Temp/x", Unsafe, Unsafe},
        {"Config.ini", NeedsSignature, Installable},
        {"config.INI.", NeedsSignature, Installable},
        {"./gif/a.gif", Unsafe, Unsafe},
        {"gif\\a.gif", Unsafe, Unsafe},
        {"a/../gif/a.gif", Unsafe, Unsafe},
        {"/gif/a.gif", Unsafe, Unsafe},
        {"gif//a.gif", Unsafe, Unsafe},
        // Only the folders and files of the working directory itself are the user's.
        {"bin/gif/a.gif", Installable, Installable},
        {"res/Vorplex.ini", Installable, Installable},
        {"res/Config.ini", Installable, Installable},
        {"gifs/a", Installable, Installable},
        {"Vorplex.ini.sample", Installable, Installable},
        {"Game.ini", Installable, Installable},
    };
    // Only the two spellings of Config.ini differ between these calls. A signature lifts
    // NeedsSignature to Installable but changes neither UsersOwn nor Unsafe.
    for (const Case& c : cases) {
        EXPECT_EQ(CheckUpdatePath(c.file, false), c.unsigned_) << c.file;
        EXPECT_EQ(CheckUpdatePath(c.file, true), c.signed_) << c.file;
    }
}

TEST(FileListSignature, OnlyTheExactListSignedWithTheKeyVerifies) {
    TestSigningKey key;
    TestSigningKey other;
    const std::string list = R"([{"FILE":"vorplex","MD5":"0cc175b9c0f1b6a831c399e269772661"}])";
    const std::string signature = key.sign(list);
    // Has to hold before going on, since the lines below change byte 10 and cut the signature at a
    // fixed place.
    ASSERT_EQ(signature.size(), kFileListSignatureBytes);
    EXPECT_TRUE(IsUpdatePublicKey(key.publicKey()));
    EXPECT_TRUE(VerifyFileListSignature(list, signature, key.publicKey()));
    // A pasted key may keep its line break.
    EXPECT_TRUE(VerifyFileListSignature(list, signature, key.publicKey() + "\n"));

    std::string flipped = signature;
    flipped[10] ^= 1;
    std::string changed = list;
    // The list ends in 1"}], so the third byte from the end is the quote that closes the digest.
    // Flipping its lowest bit turns it into '#', the smallest possible change to the signed text.
    changed[changed.size() - 3] ^= 1;
    EXPECT_FALSE(VerifyFileListSignature(changed, signature, key.publicKey()));
    EXPECT_FALSE(VerifyFileListSignature(list + "\n", signature, key.publicKey()));
    EXPECT_FALSE(VerifyFileListSignature(list, flipped, key.publicKey()));
    EXPECT_FALSE(VerifyFileListSignature(list, signature.substr(0, 63), key.publicKey()));
    EXPECT_FALSE(VerifyFileListSignature(list, signature + "x", key.publicKey()));
    EXPECT_FALSE(VerifyFileListSignature(list, "", key.publicKey()));
    EXPECT_FALSE(VerifyFileListSignature(list, signature, other.publicKey()));
    // Four base64 characters stand for three bytes, so cutting four off leaves a key that is too
    // short. Each bad key must fail both calls: a key that is not accepted must not verify a good
    // signature either.
    for (const std::string& badKey :
         {std::string(), std::string("not base64!"), key.publicKey().substr(4),
          key.publicKey() + "AAAA", testing::OtherKindOfPublicKey()}) {
        EXPECT_FALSE(IsUpdatePublicKey(badKey)) << badKey;
        EXPECT_FALSE(VerifyFileListSignature(list, signature, badKey)) << badKey;
    }
}

TEST(FileList, RefusedEntriesAreSetAsideAndOnlyASignedListMayNameTheServer) {
    TestSigningKey key;
    const std::string list = R"([{"FILE":"vorplex","MD5":"1"},{"FILE":"Config.ini","MD5":"2"},)"
                             R"({"FILE":"gif/a.gif","MD5":"3"},{"FILE":"/etc/x","MD5":"4"},)"
                             R"(null,{"FILE":"","MD5":"5"}])";
    using enum UpdatePathVerdict;
    // No key in the build: the list is used as it is and never counts as signed.
    for (const std::string& signature : {std::string(), key.sign(list)}) {
        // With an empty public key the signature is not looked at, so even a correct one leaves
        // listSigned false and Config.ini refused.
        CheckedFileList unsigned_ = ReadUpdateFileList(list, signature, "");
        EXPECT_EQ(unsigned_.problem, CheckedFileList::None);
        EXPECT_FALSE(unsigned_.listSigned);
        EXPECT_EQ(unsigned_.files, (FileList{{"vorplex", "1"}}));
        // Six elements give five names, because null and the entry with the empty FILE share the
        // name "". The refused ones come in byte order: "/" sorts before "C", and "C" before "g".
        EXPECT_EQ(unsigned_.refused, (std::vector<std::pair<std::string, UpdatePathVerdict>>{
                                         {"", Unsafe},
                                         {"/etc/x", Unsafe},
                                         {"Config.ini", NeedsSignature},
                                         {"gif/a.gif", UsersOwn}}));
    }

    // The signature moves Config.ini from the refused entries to the files, which leaves three
    // refused: "", "/etc/x" and "gif/a.gif".
    CheckedFileList signed_ = ReadUpdateFileList(list, key.sign(list), key.publicKey());
    EXPECT_EQ(signed_.problem, CheckedFileList::None);
    EXPECT_TRUE(signed_.listSigned);
    EXPECT_EQ(signed_.files, (FileList{{"Config.ini", "2"}, {"vorplex", "1"}}));
    EXPECT_EQ(signed_.refused.size(), 3u);

    // With a key, a list without its signature gives nothing at all, not even its safe entries.
    TestSigningKey other;
    // No signature, one by a foreign key, and one by the right key over a text that is a single
    // blank longer.
    for (const std::string& signature : {std::string(), other.sign(list), key.sign(list + " ")}) {
        CheckedFileList refused = ReadUpdateFileList(list, signature, key.publicKey());
        EXPECT_EQ(refused.problem, CheckedFileList::BadSignature);
        EXPECT_TRUE(refused.files.empty());
        EXPECT_TRUE(refused.refused.empty());
    }
    // The text is correctly signed, so the signature cannot be the reason for the refusal. A valid
    // signature does not make the text a list.
    const std::string noList = "<html>";
    EXPECT_EQ(ReadUpdateFileList(noList, key.sign(noList), key.publicKey()).problem,
              CheckedFileList::NotAList);
}

TEST(UpdateState, StatusTexts) {
    // The index is the numeric value of the state, so reordering the states breaks this table.
    // Texts 7 and 8 are equal on purpose of the check, and a text alone does not identify a state.
    const char* expected[] = {"启动",           "检查更新",  "检查差异文件",
                              "下载文件",       "安装文件",  "升级成功,请重新启动.",
                              "已经是最新版本", "加载动图.", "加载动图.",
                              "安装失败."};
    for (int state = 0; state < 10; ++state) {
        EXPECT_STREQ(UpdateStatusText(state), expected[state]) << state;
        EXPECT_EQ(IsEndState(state), state >= 5) << state;
    }
    // Values outside 0 to 9 get the text for an unknown error and count as ended, so a loop that
    // ticks until an end state cannot spin on them.
    EXPECT_STREQ(UpdateStatusText(10), "未知错误");
    EXPECT_STREQ(UpdateStatusText(-1), "未知错误");
    EXPECT_TRUE(IsEndState(10));
    EXPECT_TRUE(IsEndState(-1));
}

TEST(ProgramRestart, StartsTheProgramFromItsPathWithItsNameAsOnlyArgument) {
    std::string path;
    std::vector<std::string> arguments;
    int calls = 0;
    // Records the call instead of starting a process, which lets the test see both the path and
    // the arguments.
    auto spawn = [&](const std::string& p, const std::vector<std::string>& a) {
        ++calls;
        path = p;
        arguments = a;
        return true;
    };
    EXPECT_TRUE(RestartProgram("/opt/vorplex/vorplex", spawn));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(path, "/opt/vorplex/vorplex");
    // The path is passed twice, as the program to start and as its argument zero.
    EXPECT_EQ(arguments, std::vector<std::string>{"/opt/vorplex/vorplex"});

    // An empty path is turned down before the spawn function is reached, so the count stays at 1.
    EXPECT_FALSE(RestartProgram("", spawn));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(RestartProgram(
        "/x", [](const std::string&, const std::vector<std::string>&) { return false; }));
}

TEST(ProgramRestart, RunningProgramPathIsThisExecutable) {
    std::string path = RunningProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Holds only while the test executable has vp_test_update in its path; renaming the target
    // means changing this line.
    EXPECT_NE(path.find("vp_test_update"), std::string::npos) << path;
}

// The one place a process is really started: a shell that records its session, to show the new
// process leads a session of its own and so does not end with this one.
TEST(ProgramRestart, SpawnDetachedStartsANewSession) {
    TempDir dir;
    // Field 6 of /proc/<pid>/stat is the session id, and $$ is the shell's own process id. The
    // final mv makes "sid" appear last, so once it exists both files are completely written.
    ASSERT_TRUE(SpawnDetached(
        "/bin/sh",
        {"sh", "-c", "cut -d' ' -f6 /proc/$$/stat > sid.tmp; echo $$ > pid.tmp; mv sid.tmp sid"}));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists("sid") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists("sid"));
    long sid = std::stol(ReadFile("sid"));
    long pid = std::stol(ReadFile("pid.tmp"));
    // A session leader is the process whose id equals its session id.
    EXPECT_EQ(sid, pid);
    EXPECT_NE(sid, static_cast<long>(::getsid(0)));
    ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
    // A program that cannot be started must come back as false, or the caller would take a failed
    // restart for a good one.
    EXPECT_FALSE(SpawnDetached("/nonexistent/program", {"program"}));
}

} // namespace
} // namespace vp
