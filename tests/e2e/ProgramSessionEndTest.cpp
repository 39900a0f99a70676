// The end of a desktop session, end to end: the X server goes away and SIGTERM arrives at about
// the same time, in either order, while the share window's browser runs. The program must write
// its settings once, whole, and end with status 0.
#include "tests/e2e/XSession.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fstream>

#include <sys/inotify.h>
#include <unistd.h>

namespace vp::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A one-pixel GIF: enough for a tile and for the share window's page.
const std::string kTinyGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                           "\x21\xf9\x04\x01\x00\x00\x00\x00"
                           "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
                           43);

// Counts the times a file in a folder was written (in place or moved in whole).
class WriteCounter {
public:
    explicit WriteCounter(const fs::path& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~WriteCounter() { ::close(m_fd); }
    int writesOf(const std::string& name) {
        alignas(inotify_event) char buffer[16384];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                    ++m_counts[event->name];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_counts[name];
    }

private:
    int m_fd;
    std::map<std::string, int> m_counts;
};

// The browser engine's helper processes the program started.
bool browserRunsUnder(pid_t parent) {
    DIR* proc = ::opendir("/proc");
    bool found = false;
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            continue;
        const size_t close = text.rfind(')');
        if (close == std::string::npos || text.find("QtWebEngine") == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            found = true;
    }
    if (proc)
        ::closedir(proc);
    return found;
}

enum class First { Server, Signal };

class ProgramSessionEndTest : public ::testing::TestWithParam<First> {
protected:
    ProgramSessionEndTest() : program(root.path() / "home", root.path()) {}

    fs::path data() const { return program.dataDirectory(); }
    std::optional<WindowState> panel() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == 230)
                return w;
        return std::nullopt;
    }
    std::optional<WindowState> shareWindow() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && w.title.ends_with(" 分享"))
                return w;
        return std::nullopt;
    }
    // Clicks the middle of the picture of the library's tile in the given row: below the panel's
    // header and its tab strip, tiles are 124 pixels apart and their pictures 96 tall, which
    // leaves room for a tab strip a little higher or lower than this one.
    void clickTile(int row) {
        const int tileX = kPanel.left + 2 + 2 + 98;
        const int tileY = kPanel.top + 60 + kTabStrip + 2 + row * 124 + 2 + 48;
        ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(tileX) + " " + std::to_string(tileY) +
                              " click 1"));
    }
    static constexpr int kTabStrip = 30; // about; see above

    TempDir root;
    XSession x;
    Vorplex program;
    Process process;
};

TEST_P(ProgramSessionEndTest, AfterTwoSharesWritesTheSettingsOnceAndEndsCleanly) {
    for (const char* name : {"2026.12.15.10.00.00.gif", "2026.12.15.10.00.01.gif"}) {
        fs::create_directories(data() / "gif");
        WriteFile((data() / "gif" / name).string(), kTinyGif);
    }
    fs::create_directories(data() / "temp");
    WriteCounter writes(data());
    WriteCounter sharePages(data() / "temp"); // the share window writes a page for each GIF
    process = program.start();
    ASSERT_TRUE(WaitFor([&] { return panel().has_value() || !process.running(); }));
    ASSERT_TRUE(process.running()) << "the program ended at start";

    // Two works shared: the share window shows each, with the browser engine running.
    clickTile(0);
    ASSERT_TRUE(WaitFor([&] { return shareWindow().has_value(); })) << "no share window";
    ASSERT_TRUE(WaitFor([&] { return browserRunsUnder(process.pid()); }));
    ASSERT_EQ(sharePages.writesOf("Upload.htm"), 1);
    clickTile(1);
    ASSERT_TRUE(WaitFor([&] { return sharePages.writesOf("Upload.htm") == 2; }))
        << "the second work was not shared";
    ASSERT_EQ(writes.writesOf("Vorplex.ini"), 0);

    if (GetParam() == First::Server) {
        x.killServer();
        process.signal(SIGTERM);
    } else {
        process.signal(SIGTERM);
        x.killServer();
    }
    const std::optional<int> status = process.wait();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0) << "a negative status is the signal that killed it";
    EXPECT_EQ(writes.writesOf("Vorplex.ini"), 1);
    const std::string settings = ReadFile((data() / "Vorplex.ini").string());
    EXPECT_NE(settings.find("[main]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("[hotkey]"), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, ProgramSessionEndTest,
                         ::testing::Values(First::Server, First::Signal),
                         [](const ::testing::TestParamInfo<First>& info) {
                             return info.param == First::Server ? std::string("ServerFirst")
                                                                : std::string("SignalFirst");
                         });

} // namespace
} // namespace vp::e2e
