/*
 * Checks how the server address and the game profile are read from ini files, and which addresses
 * count as web pages. The parameterised cases pass LoadServerBaseUrl() an explicit path and
 * compare the result with a literal or the build's default. ServerBaseUrl() is tested apart,
 * because it has to keep its first answer. The profile tests go from a Game.ini, or from text, to
 * the fields of a GameProfile. A TempDir comes before the files a test writes, and
 * InitStartupDirectory() before the calls that name no file.
 */
#include "settings/AppPaths.h"
#include "settings/GameProfile.h"
#include "settings/ServerBaseUrl.h"
#include "settings/WebAddress.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace vp {
namespace {

using testing::TempDir;
using testing::WriteFile;

// The name becomes part of the GoogleTest test name, so it has to be unique in the list and made
// of letters and digits.
struct DomainCase {
    const char* name;
    const char* config;   // nullptr: no Config.ini at all
    std::string expected; // "" stands for the built-in default
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of DomainCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const DomainCase& value, std::ostream* out) {
    *out << value.name;
}

// The address a file without a domain gives: the build's default, with the scheme when it has
// one to put in front of.
std::string DefaultAddress() {
    // An empty default must stay empty here, as the loader is expected to give "" and not a bare
    // scheme.
    std::string address = DefaultServerUrl();
    if (!address.empty() && address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0)
        address.insert(0, "http://");
    return address;
}

// GoogleTest builds a new fixture for each case, so the directory is new too and NoFile cannot
// pick up a Config.ini from an earlier case. The leading "::" matters: inside vp, plain "testing"
// means vp::testing.
class ServerBaseUrlTest : public ::testing::TestWithParam<DomainCase> {
protected:
    TempDir dir;
};

TEST_P(ServerBaseUrlTest, DomainOfConfigIni) {
    const DomainCase& param = GetParam();
    // A null config leaves the file out altogether, which is a different case from a file that
    // lacks the key.
    if (param.config != nullptr)
        WriteFile("Config.ini", param.config);
    std::string expected = param.expected.empty() ? DefaultAddress() : param.expected;
    EXPECT_EQ(LoadServerBaseUrl(dir.file("Config.ini")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerBaseUrlTest,
    ::testing::Values(
        DomainCase{"NoFile", nullptr, ""}, DomainCase{"NoKey", "[main]\nother x\n", ""},
        DomainCase{"EmptyValue", "[main]\ndomain\n", ""},
        DomainCase{"OtherSection", "[server]\ndomain 127.0.0.1:8080\n", ""},
        DomainCase{"BareHostAndPort", "[main]\ndomain = 127.0.0.1:8080\n", "http://127.0.0.1:8080"},
        DomainCase{"KeyWithoutRegardToCase", "[MAIN]\nDomain 10.1.2.3:81\n", "http://10.1.2.3:81"},
        DomainCase{"HttpKept", "[main]\ndomain http://example.test:8000\n",
                   "http://example.test:8000"},
        DomainCase{"CapitalSchemePrefixed", "[main]\ndomain HTTP://example.test\n",
                   "http://HTTP://example.test"},
        DomainCase{"HttpsKept", "[main]\ndomain https://example.test\n", "https://example.test"},
        DomainCase{"FirstKeyWins", "[main]\ndomain a.test:1\ndomain b.test:2\n",
                   "http://a.test:1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs only in a build whose default address is empty; otherwise the expectations below would not
// apply and the test is skipped.
TEST(ServerBaseUrl, BuildNamesNoServerByDefault) {
    TempDir dir;
    if (*DefaultServerUrl() != '\0')
        GTEST_SKIP() << "this build names a server: " << DefaultServerUrl();
    // Without a server nothing is made up: the address stays empty, not "http://".
    EXPECT_EQ(LoadServerBaseUrl(dir.file("Config.ini")), "");
    // A key without a value has to end the same way as a missing file.
    WriteFile("Config.ini", "[main]\ndomain\n");
    EXPECT_EQ(LoadServerBaseUrl(dir.file("Config.ini")), "");
}

// ServerBaseUrl() must be called here for the first time in the process. If an earlier test had
// called it, that older answer would be kept and port 1111 would never show up.
TEST(ServerBaseUrl, ReadOnceForTheRun) {
    TempDir dir;
    ASSERT_TRUE(InitStartupDirectory());
    WriteFile("Config.ini", "[main]\ndomain 127.0.0.1:1111\n");
    EXPECT_EQ(ServerBaseUrl(), "http://127.0.0.1:1111");
    EXPECT_TRUE(HasServerAddress());
    EXPECT_EQ(UpdateFolderUrl(), "http://127.0.0.1:1111/static/update/");
    // The file now names port 2222, yet the address must still carry 1111. This second write is
    // what tells a kept value from a repeated read.
    WriteFile("Config.ini", "[main]\ndomain 127.0.0.1:2222\n");
    EXPECT_EQ(ServerBaseUrl(), "http://127.0.0.1:1111");
}

TEST(GameProfile, ReadsTheThreeSections) {
    TempDir dir;
    // The "^" in the alias stands for a space, so the expected alias has a blank between its two
    // words.
    WriteFile("Game.ini",
              "[main]\nalias 动图^工具\n[launcher]\nurl http://127.0.0.1/launch\n"
              "[tieba]\ntitle 贴吧\nbuttonbitmap tieba.png\nurl http://127.0.0.1/forum\n");
    GameProfile profile;
    ASSERT_TRUE(LoadGameProfile(profile, dir.file("Game.ini")));
    EXPECT_EQ(profile.alias, "动图 工具");
    EXPECT_EQ(profile.launcherUrl, "http://127.0.0.1/launch");
    EXPECT_EQ(profile.tiebaTitle, "贴吧");
    EXPECT_EQ(profile.tiebaButtonBitmap, "tieba.png");
    EXPECT_EQ(profile.tiebaUrl, "http://127.0.0.1/forum");
}

TEST(GameProfile, ForumWithoutLauncherAndKeysOfOtherSectionsStayApart) {
    TempDir dir;
    // The "url" of [tieba] must not leak into launcherUrl, nor [main]'s into either.
    WriteFile("Game.ini",
              "[main]\nurl main-url\n[tieba]\ntitle Forum\nbuttonbitmap b.png\nurl forum\n");
    GameProfile profile;
    ASSERT_TRUE(LoadGameProfile(profile, dir.file("Game.ini")));
    // There is no alias key and no [launcher] section, so both fields stay empty while the load
    // still succeeds.
    EXPECT_EQ(profile.alias, "");
    EXPECT_EQ(profile.launcherUrl, "");
    EXPECT_EQ(profile.tiebaTitle, "Forum");
    EXPECT_EQ(profile.tiebaButtonBitmap, "b.png");
    EXPECT_EQ(profile.tiebaUrl, "forum");
}

TEST(GameProfile, MissingFileLeavesEverythingEmpty) {
    TempDir dir;
    ASSERT_TRUE(InitStartupDirectory());
    GameProfile profile;
    // No path is given, so the startup directory set above matters. It holds no profile, and the
    // load has to report false.
    EXPECT_FALSE(LoadGameProfile(profile));
    EXPECT_EQ(profile.alias, "");
    EXPECT_EQ(profile.launcherUrl, "");
    EXPECT_EQ(profile.tiebaTitle, "");
    EXPECT_EQ(profile.tiebaButtonBitmap, "");
    EXPECT_EQ(profile.tiebaUrl, "");
}

TEST(WebAddress, OnlyAbsoluteHttpAndHttpsAddressesWithAHostQualify) {
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"http://tieba.example.invalid/f?kw=vorplex", true},
        {"HTTPS://Example.invalid", true},
        {"https://user@example.invalid:8443/x#top", true},
        {"http://[::1]:8080/", true},
        {"https://例子.测试/路径", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-oProxyCommand=evil", false},
        {"--help", false},
        {"/usr/share/doc", false},
        {"tieba.example.invalid", false},
        {"http:/example.invalid", false},
        {"http://", false},
        {"http:///path", false},
        {"http://user@/path", false},
        {"http://:80/", false},
        {"http://[]/", false},
        {"http://\\evil/", false},
        {"http://a b/", false},
        {"http://example.invalid/\nX", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.invalid/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

TEST(WebAddress, UnsafeProfilePagesAreEmptiedAndNamedAndSafeOnesStay) {
    GameProfile profile;
    // Loading keeps both addresses as written; it is the separate call below that empties them.
    LoadGameProfileText(profile, "[launcher]\nurl file:///etc/passwd\n"
                                 "[tieba]\ntitle T\nurl javascript:alert(1)\n");
    const std::string refused = RefuseUnsafeAddresses(profile);
    EXPECT_EQ(profile.launcherUrl, "");
    EXPECT_EQ(profile.tiebaUrl, "");
    // The returned text has to name each refused address, since the profile no longer holds them
    // afterwards.
    EXPECT_NE(refused.find("file:///etc/passwd"), std::string::npos) << refused;
    EXPECT_NE(refused.find("javascript:alert(1)"), std::string::npos) << refused;

    GameProfile good;
    good.launcherUrl = "https://example.invalid/launch";
    good.tiebaUrl = "http://example.invalid/forum";
    // An empty result means that nothing was refused, and the fields must come through unchanged.
    EXPECT_EQ(RefuseUnsafeAddresses(good), "");
    EXPECT_EQ(good.launcherUrl, "https://example.invalid/launch");
    EXPECT_EQ(good.tiebaUrl, "http://example.invalid/forum");
}

} // namespace
} // namespace vp
