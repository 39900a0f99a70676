// Trimming a work end to end: its tile's menu opens the trim window, the keys set the range, 保存
// converts the kept frames into the same work with the old GIF in the trash, and a later start
// lists the trimmed work as it is.
#include "tests/e2e/GifPlayback.h"
#include "tests/e2e/TileProgram.h"

#include "library/ui/CTrimDlg.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace vp::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

// The top tile's status line, the tile's lowest 20 pixels.
const Rect kTopTileStatus =
    Rect::fromSize(kScreenWidth - 250 + 2 + 10, 100 + 60 + 31 + 2 + 102, 180, 16);

constexpr int kFrames = 48;
constexpr char kWork[] = "2026.03.04.05.06.07";

// Frame f is one flat colour of its own, its channels steps of 80 apart, so that the frames of
// the trimmed GIF tell which frames of the work they came from.
uint32_t frameColour(int f) {
    const uint32_t red = uint32_t(f % 4) * 80, green = uint32_t(f / 4 % 4) * 80,
                   blue = uint32_t(f / 16) * 100;
    return red << 16 | green << 8 | blue;
}

bool writeWork(const fs::path& path) {
    return WriteFlatFramesGif(path, 96, 64, kFrames, frameColour);
}

bool near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 24)
            return false;
    return true;
}

class TrimTest : public TileProgramFixture {
protected:
    std::optional<WindowState> panel() {
        return shown([](const WindowState& w) { return w.rect == kPanel; });
    }
    void start(const std::map<std::string, std::string>& environment = {}) {
        process = program.start({}, {}, environment);
        ASSERT_TRUE(WaitFor([&] { return panel() || !process.running(); }));
        ASSERT_TRUE(process.running()) << "the program ended at start";
    }
    void quit() {
        process.signal(SIGTERM);
        EXPECT_EQ(process.wait(), std::optional<int>(0));
    }
    // Opens the trim window of the top tile and marks frames 8 to 39 as the ones kept.
    void keepFramesEightToThirtyNine(std::optional<WindowState>& window) {
        // 剪辑 is the second item of the tile's menu.
        ASSERT_NO_FATAL_FAILURE(openTopTileMenu());
        ASSERT_TRUE(x.xdotool("key Down Down Return"));
        ASSERT_TRUE(WaitFor([&] {
            window = shown([](const WindowState& w) {
                return w.title == "剪辑 - " + std::string(kWork) &&
                       w.rect.width() == CTrimDlg::kClientWidth;
            });
            return window.has_value();
        })) << "no trim window";

        // The preview shows a frame of the work once the frames are read; the keys then act on
        // them.
        const Rect preview = Rect::fromSize(
            window->rect.left + CTrimDlg::kPreviewLeft + CTrimDlg::kPreviewWidth / 2,
            window->rect.top + CTrimDlg::kPreviewTop + CTrimDlg::kPreviewHeight / 2, 1, 1);
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<uint32_t> pixel = x.screenPixels(preview);
            if (pixel.empty())
                return false;
            for (int f = 0; f < kFrames; ++f)
                if (near(pixel[0], frameColour(f)) && frameColour(f) != 0)
                    return true;
            return false;
        })) << "the preview shows no frame of the work";

        // A click on the line under the preview gives the window the keyboard and changes nothing.
        const int left = window->rect.left, top = window->rect.top;
        ASSERT_TRUE(
            x.xdotool("mousemove " + std::to_string(left + 700) + " " +
                      std::to_string(top + CTrimDlg::kPreviewTop + CTrimDlg::kPreviewHeight + 18) +
                      " click 1"));
        std::string keys = "key Home";
        for (int i = 0; i < 8; ++i)
            keys += " Right";
        keys += " i";
        for (int i = 8; i < 39; ++i)
            keys += " Right";
        keys += " o";
        ASSERT_TRUE(x.xdotool(keys));
    }
};

TEST_F(TrimTest, AWorkTrimmedThroughTheWindowKeepsItsFramesEightToThirtyNine) {
    writeSettings("[main]\nfps=8\ntime=6\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\n"
                  "sign=e2e\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");
    fs::create_directories(data() / "gif");
    const fs::path gif = data() / "gif" / (std::string(kWork) + ".gif");
    ASSERT_TRUE(writeWork(gif));
    const std::string original = ReadFile(gif.string());
    start();

    const std::string tile = std::to_string(kTopTileX) + " " + std::to_string(kTopTileY);
    std::optional<WindowState> window;
    ASSERT_NO_FATAL_FAILURE(keepFramesEightToThirtyNine(window));
    const int left = window->rect.left, top = window->rect.top;
    ASSERT_TRUE(x.xdotool(
        "mousemove " + std::to_string(left + CTrimDlg::kSaveLeft + CTrimDlg::kSaveWidth / 2) + " " +
        std::to_string(top + CTrimDlg::kSaveTop + CTrimDlg::kSaveHeight / 2) + " click 1"));

    // The work is converted again: a GIF of the 32 kept frames and no clip left.
    ASSERT_TRUE(WaitFor([&] {
        return FilesIn(data() / "movies", ".clip").empty() && fs::exists(gif) &&
               ReadFile(gif.string()) != original && gifLengthMs(gif) == 3200;
    })) << "the trim was not saved into the work";
    int width = 0, height = 0;
    const std::vector<std::vector<uint32_t>> frames = gifFrames(gif, width, height);
    ASSERT_EQ(frames.size(), 32u);
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t middle = frames[i][size_t(height / 2) * size_t(width) + size_t(width / 2)];
        EXPECT_TRUE(near(middle, frameColour(int(i) + 8)))
            << "frame " << i << ": " << std::hex << middle;
    }
    EXPECT_EQ(
        ReadFile((root.path() / "home/share/Trash/files" / (std::string(kWork) + ".gif")).string()),
        original)
        << "the old GIF is not in the trash";
    quit();

    // A later start lists the trimmed work as it is, converting nothing: its tile plays it and
    // shows its duration and size under the pointer.
    const std::string trimmed = ReadFile(gif.string());
    x.xdotool("mousemove 10 10");
    start();
    const std::vector<uint32_t> before = x.screenPixels(kTopTileStatus);
    ASSERT_TRUE(x.xdotool("mousemove " + tile));
    ASSERT_TRUE(WaitFor([&] { return x.screenPixels(kTopTileStatus) != before; }))
        << "no duration shown under the pointer";
    EXPECT_TRUE(FilesIn(data() / "movies", ".clip").empty());
    EXPECT_EQ(ReadFile(gif.string()), trimmed);
    quit();
}

// The program ends (as a crash or a kill ends it) at each step of a trim's 保存 into the work; the
// next start lists the work every time, from the old GIF or from the trimmed clip converted again,
// and leaves nothing of the save behind.
TEST_F(TrimTest, ATrimSaveEndedAtAnyStepLeavesTheWorkListedAtTheNextStart) {
    const fs::path gif = data() / "gif" / (std::string(kWork) + ".gif");
    const struct {
        std::string endsAt; // see RenameExitShim.c
        bool trimmed;       // the next start lists the trimmed work, else the old one
    } cases[] = {
        {"after:.clip.trim.tmp", false}, // the trimmed clip whole beside the old GIF
        {"after:gif/" + std::string(kWork) + ".gif", true}, // the old GIF in the trash
        {"before:.clip.trim", true}, // just before the trimmed clip takes its place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endsAt);
        fs::remove_all(data());
        writeSettings("[main]\nfps=8\ntime=6\nfileMega=1\nwidthMax=480\nheightMax=320\n"
                      "dither=0\nsign=e2e\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");
        fs::create_directories(data() / "gif");
        ASSERT_TRUE(writeWork(gif));
        const std::string original = ReadFile(gif.string());
        x.xdotool("mousemove 10 10");
        ASSERT_NO_FATAL_FAILURE(
            start({{"LD_PRELOAD", VP_RENAME_EXIT_SHIM}, {"VP_RENAME_EXIT", c.endsAt}}));
        std::optional<WindowState> window;
        ASSERT_NO_FATAL_FAILURE(keepFramesEightToThirtyNine(window));
        ASSERT_TRUE(x.xdotool("key ctrl+s"));
        ASSERT_TRUE(WaitFor([&] { return !process.running(); })) << "the save did not end it";
        EXPECT_EQ(process.wait(), std::optional<int>(0));

        x.xdotool("mousemove 10 10");
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_TRUE(WaitFor([&] {
            if (!FilesIn(data() / "movies", ".clip").empty() || !fs::exists(gif))
                return false;
            return c.trimmed ? gifLengthMs(gif) == 3200 : ReadFile(gif.string()) == original;
        })) << "the work is not listed as it should be";
        std::vector<std::string> movies;
        for (const auto& entry : fs::directory_iterator(data() / "movies"))
            movies.push_back(entry.path().filename().string());
        EXPECT_EQ(movies, std::vector<std::string>{}) << "a file of the save was left";
        // Its tile is there: it shows the duration under the pointer.
        const std::vector<uint32_t> before = x.screenPixels(kTopTileStatus);
        ASSERT_TRUE(
            x.xdotool("mousemove " + std::to_string(kTopTileX) + " " + std::to_string(kTopTileY)));
        EXPECT_TRUE(WaitFor([&] { return x.screenPixels(kTopTileStatus) != before; }))
            << "no tile of the work";
        quit();
    }
}

} // namespace
} // namespace vp::e2e
