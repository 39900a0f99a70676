/*
 * Checks which way back to a minimised panel the hint names, given a tray, a menu entry, a program
 * on PATH or none of these. Each row of a table describes one machine: its files are created in a
 * fresh temporary folder, and its variables are served by a lambda in place of the process's
 * environment. FindWaysBack turns these into a WaysBack, and the Chinese text MinimiseHint makes
 * from that must equal the row's.
 */
#include "recording/MinimiseHint.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vp {
namespace {

using testing::TempDir;

constexpr char kMenuHint[] = "最小化（再次从应用程序菜单启动Vorplex即可找回面板）";

// The permissions are set last and replace the mode the file was created with, so the umask has no
// say in whether it counts as runnable.
void makeFile(const std::string& path, std::filesystem::perms perms) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing::WriteFile(path, "x");
    std::filesystem::permissions(path, perms);
}

// A machine's folders and environment, then the hint its panel shows.
TEST(MinimiseHint, NamesAWayBackThatExistsHere) {
    using std::filesystem::perms;
    const perms runnable = perms::owner_all;
    const perms readable = perms::owner_read | perms::owner_write;
    const struct {
        const char* name;
        bool tray;
        std::vector<std::pair<const char*, perms>> files; // below the test's folder
        std::map<std::string, std::string> environment;   // "@" stands for the test's folder
        std::string hint;
    } cases[] = {
        {"a tray", true, {}, {}, "最小化"},
        {"the user's menu entry",
         false,
         {{"home/.local/share/applications/org.vorplex.Vorplex.desktop", readable}},
         {{"HOME", "@/home"}, {"XDG_DATA_DIRS", "@/none"}},
         kMenuHint},
        {"a menu entry under XDG_DATA_HOME",
         false,
         {{"data/applications/org.vorplex.Vorplex.desktop", readable}},
         {{"XDG_DATA_HOME", "@/data"}, {"HOME", "@/home"}, {"XDG_DATA_DIRS", "@/none"}},
         kMenuHint},
        {"the system's menu entry",
         false,
         {{"sys/applications/org.vorplex.Vorplex.desktop", readable}},
         {{"HOME", "@/home"}, {"XDG_DATA_DIRS", "@/other:@/sys"}},
         kMenuHint},
        {"no menu entry, vorplex on PATH",
         false,
         {{"bin/vorplex", runnable}, {"sys/applications/other.desktop", readable}},
         {{"HOME", "@/home"}, {"XDG_DATA_DIRS", "@/sys"}, {"PATH", "@/empty:@/bin"}},
         "最小化（在终端再次运行 vorplex 即可找回面板）"},
        {"no menu entry, a vorplex on PATH that cannot run",
         false,
         {{"bin/vorplex", readable}},
         {{"HOME", "@/home"}, {"XDG_DATA_DIRS", "@/sys"}, {"PATH", "@/bin"}},
         "最小化（在终端再次运行 /opt/build/app/vorplex 即可找回面板）"},
        {"nothing set up: the program's own path",
         false,
         {},
         {{"HOME", "@/home"}, {"XDG_DATA_DIRS", "@/sys"}, {"PATH", ""}},
         "最小化（在终端再次运行 /opt/build/app/vorplex 即可找回面板）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const auto& [file, perms] : c.files)
            makeFile(dir.file(file), perms);
        // A variable the row leaves out reads as empty, so a case cannot pass or fail because of
        // what the real machine has set.
        const auto environment = [&](const char* name) {
            const auto found = c.environment.find(name);
            if (found == c.environment.end())
                return std::string();
            std::string value = found->second;
            // Replaces every @, so with the folder /tmp/a the value "@/other:@/sys" becomes
            // "/tmp/a/other:/tmp/a/sys". The search restarts at the front each time, so the
            // folder's own path must not contain an @.
            for (size_t at; (at = value.find('@')) != std::string::npos;)
                value.replace(at, 1, dir.path().string());
            return value;
        };
        const WaysBack ways = FindWaysBack(c.tray, environment, "/opt/build/app/vorplex");
        EXPECT_EQ(MinimiseHint(ways, "Vorplex").chinese(), c.hint);
    }
}

} // namespace
} // namespace vp
