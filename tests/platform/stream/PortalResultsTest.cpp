// The portal's answers: which stream is recorded, which token is kept, and the user's messages.
#include "platform/stream/PortalResults.h"
#include "platform/stream/RestoreToken.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace vp {
namespace {

// Builds a 1280 x 720 stream at the origin, of monitor type unless told otherwise. The tests pass
// 2 for a window and nullopt for a portal that gave no type.
PortalStream monitor(uint32_t node, std::optional<uint32_t> type = kPortalMonitorSource) {
    PortalStream s;
    s.nodeId = node;
    s.position = Point{0, 0};
    s.size = Point{1280, 720};
    s.sourceType = type;
    return s;
}

TEST(PortalResults, ChoosesTheMonitorStream) {
    struct Case {
        const char* what;
        std::vector<PortalStream> streams;
        std::optional<uint32_t> wantNode;
    };
    const Case cases[] = {
        {"one monitor", {monitor(44)}, 44},
        // KDE has answered with a stale stream ahead of the chosen one.
        {"KDE's extra stream", {monitor(40), monitor(52)}, 52},
        {"a window stream is not a monitor", {monitor(60), monitor(61, 2)}, 60},
        {"no type given counts as a monitor", {monitor(70, std::nullopt)}, 70},
        // xdg-desktop-portal-wlr 0.7 labels the one monitor it shares a window.
        {"sway's only stream, labelled a window", {monitor(80, 2)}, 80},
        {"several, none labelled a monitor", {monitor(90, 2), monitor(91, 4)}, 91},
        {"no stream", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PortalStream> chosen = ChooseStream(c.streams);
        ASSERT_EQ(chosen.has_value(), c.wantNode.has_value()) << c.what;
        if (chosen) {
            EXPECT_EQ(chosen->nodeId, *c.wantNode) << c.what;
        }
    }
}

TEST(PortalResults, KeepsOnlyTheNewTokenAndPlacesTheMonitor) {
    PortalStartResult withToken{{monitor(1)}, std::string("5c3a55f2-0e86-4f57-a1a7-2f1ff7a0c8d5")};
    EXPECT_EQ(TokenToKeep(withToken), "5c3a55f2-0e86-4f57-a1a7-2f1ff7a0c8d5");
    PortalStartResult withoutToken{{monitor(1)}, std::nullopt}; // a portal that keeps no grants
    EXPECT_EQ(TokenToKeep(withoutToken), "");
    PortalStartResult junk{{monitor(1)}, std::string("two words")};
    // A token with a space in it is treated like none at all. Were the result passed to
    // WriteRestoreToken, the empty string would remove the stored file.
    EXPECT_EQ(TokenToKeep(junk), "");

    PortalStream placed = monitor(1);
    placed.position = Point{1920, 0};
    placed.size = Point{1280, 720};
    // The stream's own position and size win over the 2560 x 1440 passed in, which serves only a
    // stream that lacks them, as the bare one below shows.
    EXPECT_EQ(StreamMonitor(placed, 2560, 1440), Rect::fromSize(1920, 0, 1280, 720));
    PortalStream bare;
    EXPECT_EQ(StreamMonitor(bare, 1920, 1080), Rect::fromSize(0, 0, 1920, 1080));
}

TEST(PortalResults, AsksForThePointerDrawnInOnlyWhenWantedAndOffered) {
    struct Case {
        uint32_t available;
        bool pointer;
        std::optional<uint32_t> want;
    };
    // The available modes are a bit mask, and the 4 is a further mode that must not be chosen.
    // Embedded is picked only when the pointer is wanted; if it is the sole mode and the pointer
    // is not wanted, the answer is nullopt, not a recording with the pointer in it.
    const Case cases[] = {
        {kPortalCursorHidden | kPortalCursorEmbedded | 4, true, kPortalCursorEmbedded},
        {kPortalCursorHidden | kPortalCursorEmbedded | 4, false, kPortalCursorHidden},
        // A desktop without the embedded mode records without the pointer rather than fail.
        {kPortalCursorHidden | 4, true, kPortalCursorHidden},
        {kPortalCursorEmbedded, true, kPortalCursorEmbedded},
        {kPortalCursorEmbedded, false, std::nullopt},
        {0, true, std::nullopt}, // an old portal without the property: its own default
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseCursorMode(c.available, c.pointer), c.want)
            << c.available << (c.pointer ? " with" : " without") << " the pointer";
}

TEST(PortalResults, ResponseCodesAndAMissingPortalSaySoInWords) {
    EXPECT_EQ(PortalResponseMessage(0, "starting the screen cast"), "");
    const std::string cancelled = PortalResponseMessage(1, "choosing the screen");
    EXPECT_NE(cancelled.find("cancelled"), std::string::npos) << cancelled;
    EXPECT_NE(cancelled.find("choosing the screen"), std::string::npos) << cancelled;
    const std::string failed = PortalResponseMessage(2, "starting the screen cast");
    EXPECT_NE(failed.find("could not share"), std::string::npos) << failed;
    // A code without a wording of its own has to show its number in the message.
    EXPECT_NE(PortalResponseMessage(7, "x").find("7"), std::string::npos);
    EXPECT_NE(cancelled, failed);
    const std::string missing = PortalMissingMessage();
    EXPECT_NE(missing.find("install xdg-desktop-portal"), std::string::npos) << missing;
}

TEST(PortalResults, NamesTheParentWindowAsThePortalReadsIt) {
    using Kind = PortalParent::Kind;
    struct Case {
        PortalParent parent;
        std::string want;
    };
    const Case cases[] = {
        {{Kind::X11, 0x2a00007, {}}, "x11:2a00007"},
        {{Kind::X11, 0xffffffff, {}}, "x11:ffffffff"},
        {{Kind::X11, 0, {}}, ""}, // no window yet: naming none beats naming the root
        {{Kind::Wayland, 0, "a1b2-c3"}, "wayland:a1b2-c3"},
        {{Kind::Wayland, 0, ""}, ""}, // nothing exported
        {{Kind::None, 0x2a00007, "a1b2"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortalParentWindow(c.parent), c.want) << c.want;
}

TEST(RestoreToken, IsReplacedRemovedAndKeptPrivate) {
    testing::TempDir dir;
    const std::string path = "ScreenCast.token";
    EXPECT_EQ(ReadRestoreToken(path), ""); // none yet
    ASSERT_TRUE(WriteRestoreToken(path, "first-token"));
    EXPECT_EQ(ReadRestoreToken(path), "first-token");
    ASSERT_TRUE(WriteRestoreToken(path, "second-token"));
    EXPECT_EQ(ReadRestoreToken(path), "second-token");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone. This
    // is checked after the second write, so it holds for a replaced file too.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    // Writing an empty token succeeds by deleting the file, not by leaving an empty one.
    ASSERT_TRUE(WriteRestoreToken(path, ""));
    EXPECT_FALSE(std::filesystem::exists(path));
    std::ofstream(path) << "not a\ttoken\n";
    // Content with spaces and a tab reads as no token, even though the file exists.
    EXPECT_EQ(ReadRestoreToken(path), "");
    EXPECT_EQ(ReadRestoreToken(""), "");
}

// The token lets the desktop skip asking the user: links planted at its name or beside it never
// carry it elsewhere, and only a small regular file is read as one.
TEST(RestoreToken, IsNeverWrittenThroughALinkAndReadOnlyWhenSmall) {
    testing::TempDir dir;
    const std::string path = "ScreenCast.token";
    testing::WriteFile("victim", "theirs");
    for (const std::string& name : {path, path + ".new", path + ".tmp"})
        std::filesystem::create_symlink("victim", name);
    ASSERT_TRUE(WriteRestoreToken(path, "a-token"));
    EXPECT_EQ(testing::ReadFile("victim"), "theirs");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadRestoreToken(path), "a-token");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Past the cap nothing is read, whatever the file holds; a file that is not regular is not
    // read (a pipe would otherwise wait for a writer for ever).
    testing::WriteFile(path, "a-token" + std::string(kRestoreTokenFileMaxBytes, '\n'));
    EXPECT_EQ(ReadRestoreToken(path), "");
    testing::WriteFile(path, "a-token" + std::string(kRestoreTokenFileMaxBytes - 7, '\n'));
    EXPECT_EQ(ReadRestoreToken(path), "a-token");
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadRestoreToken(path), "");
}

} // namespace
} // namespace vp
