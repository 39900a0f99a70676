// The works and their files end to end: recordings that meet names already taken, a user's copy
// of a work deleted from its tile, and a disk that fills while a recording runs.
#include "tests/e2e/ClipFrames.h"
#include "tests/e2e/XSession.h"

#include "gifmaking/ClipDamage.h"
#include "gifmaking/ClipFile.h"
#include "gifmaking/GifAnimation.h"
#include "recording/RecorderLabels.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>

namespace vp::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The middle of the library's top tile: the page starts below the panel's header (60) and the
// tab strip (31); the tile lies 2 pixels into the page and is 200 x 120.
constexpr int kTopTileX = kScreenWidth - 250 + 2 + 100;
constexpr int kTopTileY = 100 + 60 + 31 + 2 + 60;

// A one-pixel GIF: enough for a work the program lists and can play.
const std::string kTinyGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                           ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                           35);

std::string settingsFile(int seconds) {
    return "[main]\nfps=8\ntime=" + std::to_string(seconds) +
           "\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\nsign=e2e\n[hotkey]\nctrl=0\n"
           "shift=0\nalt=0\nchar=F9";
}

int32_t gifFrames(const fs::path& path) {
    GifAnimation animation;
    if (!LoadGif(path.string(), 0, 0, 0, 0, animation))
        return -1;
    const int32_t frames = animation.frameCount;
    ReleaseGif(animation);
    return frames;
}

class WorksTest : public ::testing::Test {
protected:
    WorksTest() : program(root.path() / "home", root.path()) {}
    ~WorksTest() override {
        if (process.running()) {
            process.signal(SIGKILL);
            process.wait();
        }
        if (!mounted.empty())
            ::umount2(mounted.c_str(), MNT_DETACH);
    }

    fs::path data() const { return program.dataDirectory(); }
    void put(const std::string& name, const std::string& content) {
        fs::create_directories((data() / name).parent_path());
        WriteFile((data() / name).string(), content);
    }
    std::optional<WindowState> panel() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == 230)
                return w;
        return std::nullopt;
    }
    bool panelShown() { return panel().has_value(); }
    bool windowShown(const std::function<bool(const WindowState&)>& wanted) {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && wanted(w))
                return true;
        return false;
    }
    void start() {
        process = program.start();
        ASSERT_TRUE(WaitFor([&] { return panelShown() || !process.running(); }));
        ASSERT_TRUE(process.running()) << "the program ended at start";
    }
    // One recording with the hotkey, stopped as soon as its clip holds a frame.
    void recordBriefly() {
        const std::vector<fs::path> before = FilesIn(data() / "movies", ".clip");
        ASSERT_TRUE(x.xdotool("key F9"));
        ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "no recording started";
        ASSERT_TRUE(WaitFor([&] {
            for (const fs::path& clip : FilesIn(data() / "movies", ".clip"))
                if (std::find(before.begin(), before.end(), clip) == before.end() &&
                    framesIn(clip) >= 1)
                    return true;
            return false;
        })) << "the recording wrote no frame";
        ASSERT_TRUE(x.xdotool("key F9"));
        ASSERT_TRUE(WaitFor([&] { return panelShown(); })) << "the recording did not end";
    }
    void quit() {
        process.signal(SIGTERM);
        EXPECT_EQ(process.wait(), std::optional<int>(0));
    }

    TempDir root;
    XSession x;
    Vorplex program;
    Process process;
    std::string mounted;
};

TEST_F(WorksTest, TwoQuickRecordingsBecomeTwoWorksAndLeaveTheWorksOfTheirSecondsAlone) {
    put("Vorplex.ini", settingsFile(3));
    // Every second of the next two minutes names a finished work already, so both recordings
    // start on a second that is taken, as two recordings within one second do.
    const std::time_t now = std::time(nullptr);
    std::map<fs::path, std::string> earlier;
    std::string lastTaken;
    for (int second = 0; second < 120; ++second) {
        lastTaken = RecordingNameAt(now + second);
        const std::string content = kTinyGif + lastTaken; // bytes after the trailer are ignored
        put("gif/" + lastTaken + ".gif", content);
        earlier[data() / "gif" / (lastTaken + ".gif")] = content;
    }
    start();
    recordBriefly();
    recordBriefly();

    ASSERT_TRUE(WaitFor([&] {
        return FilesIn(data() / "gif", ".gif").size() == earlier.size() + 2 &&
               FilesIn(data() / "movies", ".clip").empty();
    })) << "the two recordings did not end as two GIFs";
    std::vector<fs::path> made;
    for (const fs::path& gif : FilesIn(data() / "gif", ".gif"))
        if (!earlier.count(gif))
            made.push_back(gif);
    ASSERT_EQ(made.size(), 2u);
    for (const fs::path& gif : made) {
        EXPECT_GT(gif.stem().string(), lastTaken) << gif;
        EXPECT_GE(gifFrames(gif), 1) << gif;
    }
    for (const auto& [path, content] : earlier)
        EXPECT_EQ(ReadFile(path.string()), content) << path;
    quit();
}

TEST_F(WorksTest, ACopyOfAWorkDeletedFromItsTileLeavesTheOriginal) {
    const std::string work = "2026.01.02.03.04.05";
    put("gif/" + work + ".gif", kTinyGif);
    put("gif/Copy of " + work + ".gif", kTinyGif + "copy");
    start();
    // The copy's name sorts first: its tile is the top one. Its menu's last item deletes it.
    const std::string at = std::to_string(kTopTileX) + " " + std::to_string(kTopTileY);
    ASSERT_TRUE(x.xdotool("mousemove " + at + " click 3"));
    ASSERT_TRUE(WaitFor([&] {
        return windowShown([](const WindowState& w) {
            return w.rect != kPanel && w.rect.left >= kTopTileX - 2 && w.rect.left <= kTopTileX &&
                   w.rect.top >= kTopTileY - 2 && w.rect.top <= kTopTileY;
        });
    })) << "no menu";
    ASSERT_TRUE(x.xdotool("key Up Return"));

    ASSERT_TRUE(
        WaitFor([&] { return !fs::exists(data() / "gif" / ("Copy of " + work + ".gif")); }));
    EXPECT_EQ(ReadFile((data() / "gif" / (work + ".gif")).string()), kTinyGif);
    EXPECT_EQ(
        ReadFile((root.path() / "home/share/Trash/files" / ("Copy of " + work + ".gif")).string()),
        kTinyGif + "copy");
    quit();
}

TEST_F(WorksTest, AFullDiskEndsTheRecordingSaysSoAndKeepsWhatWasRecorded) {
    put("Vorplex.ini", settingsFile(60));
    const fs::path movies = data() / "movies";
    fs::create_directories(movies);
    if (::mount("tmpfs", movies.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        GTEST_SKIP() << "a small disk for the clips cannot be mounted here: "
                     << std::strerror(errno);
    mounted = movies.string();
    // Fill the disk, then leave room for a few frames.
    const fs::path filler = movies / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    off_t size = 0;
    while (::write(fd, block.data(), block.size()) == ssize_t(block.size()))
        size += off_t(block.size());
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, size - 16384), 0);
    ::close(fd);

    start();
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "no recording started";
    // The recording ends by itself once the disk is full, and says so.
    EXPECT_TRUE(WaitFor([&] {
        return windowShown([](const WindowState& w) { return w.title == "录像未能完整保存"; });
    })) << "no message";
    EXPECT_TRUE(WaitFor([&] { return panelShown(); }));
    // What was recorded until then becomes the work's GIF (the GIFs lie on another disk).
    const fs::path gif = WaitForOneFinishedGif(data());
    ASSERT_FALSE(gif.empty()) << "the recorded frames did not become a GIF";
    EXPECT_GE(gifFrames(gif), 1);
    quit();
}

} // namespace
} // namespace vp::e2e
