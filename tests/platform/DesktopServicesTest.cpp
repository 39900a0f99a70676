// The desktop's own services where no file manager answers over D-Bus: the folder goes to
// xdg-open, a stand-in for it on the PATH, and its failure reaches the caller.
#include "platform/DesktopServices.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vp {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

constexpr int kWaitMs = 30000;

// Shows a file in a folder whose name needs quoting, with an xdg-open that records its arguments
// and exits with `exitCode` (none at all when negative): whether `failed` ran, once it is known.
struct Opening {
    bool failed = false;
    std::string arguments; // as the stand-in saw them, one a line
};

Opening showInFolderWith(const TempDir& dir, int exitCode) {
    const std::filesystem::path bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    const std::string record = dir.file("arguments");
    if (exitCode >= 0) {
        WriteFile((bin / "xdg-open").string(),
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".part'\n/bin/mv '" + record +
                      ".part' '" + record + "'\nexit " + std::to_string(exitCode) + "\n");
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    const std::filesystem::path folder = dir.path() / "my works \"x\"";
    std::filesystem::create_directories(folder);
    // No session bus: the file manager's D-Bus interface cannot answer, xdg-open is asked.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.file("no-bus"));
    ScopedEnv path("PATH", bin.string());
    Opening opening;
    desktopServices().showInFolder((folder / "a.gif").string(), [&] { opening.failed = true; });
    if (exitCode != 0) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return opening.failed; }, kWaitMs));
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(record); }, kWaitMs));
        QTest::qWait(300); // the exit is told after the record is written
    }
    if (std::filesystem::exists(record))
        opening.arguments = ReadFile(record);
    return opening;
}

TEST(DesktopServices, TheFolderGoesToXdgOpenAsOneArgumentAndItsFailureIsTold) {
    {
        TempDir dir;
        const Opening opened = showInFolderWith(dir, 0);
        EXPECT_FALSE(opened.failed);
        EXPECT_EQ(opened.arguments, dir.file("my works \"x\"") + "\n");
    }
    {
        TempDir dir;
        const Opening refused = showInFolderWith(dir, 3); // xdg-open found no handler
        EXPECT_TRUE(refused.failed);
        EXPECT_EQ(refused.arguments, dir.file("my works \"x\"") + "\n");
    }
    {
        TempDir dir;
        EXPECT_TRUE(showInFolderWith(dir, -1).failed); // no xdg-open at all
    }
}

} // namespace
} // namespace vp
