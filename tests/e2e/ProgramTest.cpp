// The program end to end: the real binary on a private X display with a window manager, driven
// with real X input, its results read from its data folder.
#include "tests/e2e/GifPlayback.h"
#include "tests/e2e/ProgramFixture.h"
#include "tests/e2e/XSession.h"

#include "gifmaking/ThumbnailIndex.h"
#include "settings/AppPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace vp::e2e {
namespace {

using testing::ReadFile;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
const Rect kScreen{0, 0, kScreenWidth, kScreenHeight};
const Rect kPanel = Rect::fromSize(kScreenWidth - 250, 100, 230, 600);

// Three seconds at eight frames a second keeps each recording short.
std::string settingsFile(const char* hotkeyCtrl = "0") {
    return std::string("[main]\nfps=8\ntime=3\nfileMega=1\nwidthMax=480\nheightMax=320\n"
                       "dither=0\nsign=e2e\n[hotkey]\nctrl=") +
           hotkeyCtrl + "\nshift=0\nalt=0\nchar=F9";
}

class ProgramTest : public ProgramFixture {
protected:
    // Starts the program and waits for its panel.
    void start() {
        process = program.start();
        ASSERT_TRUE(WaitFor([&] { return panel().has_value() || !process.running(); }));
        ASSERT_TRUE(process.running()) << "the program ended at start: " << *process.wait();
        ASSERT_TRUE(panel().has_value()) << "no panel appeared";
    }
    std::optional<WindowState> panel() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == 230)
                return w;
        return std::nullopt;
    }
    bool panelShown() { return panel().has_value(); }
    // The red frame: the program's window of the given rectangle (the first one made).
    std::optional<WindowState> frameAt(const Rect& rect) {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.rect == rect)
                return w;
        return std::nullopt;
    }
    bool viewable(unsigned id) {
        const std::optional<WindowState> w = x.window(id);
        return w && w->viewable;
    }
    void clickPanel(int x0, int y0) {
        ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(kPanel.left + x0) + " " +
                              std::to_string(kPanel.top + y0) + " click 1"));
    }
    // Picks a region with the panel's region button: a drag (the picker starts its rectangle four
    // pixels in from the press) and a double click inside; waits for the panel to come back.
    void pickRegion(const Rect& wanted, unsigned frameId) {
        clickPanel(30, 543); // the region button
        unsigned picker = 0;
        ASSERT_TRUE(WaitFor([&] {
            for (const WindowState& w : x.windowsOf(process.pid()))
                if (w.viewable && w.rect == kScreen && w.id != frameId)
                    picker = w.id; // the picker's frozen screen
            return picker != 0 && x.activeWindow() == picker;
        }));
        ASSERT_TRUE(x.pickRectangle(wanted, [&] { return !viewable(picker); }));
        ASSERT_TRUE(WaitFor([&] { return viewable(frameId) && panelShown(); }));
    }
    // Waits for one finished work: its GIF in gif/ and its clip gone.
    std::filesystem::path waitForGif() {
        std::filesystem::path gif = WaitForOneFinishedGif(data());
        EXPECT_FALSE(gif.empty()) << "no finished GIF";
        return gif;
    }
    void expectThumbnailOf(const std::filesystem::path& gif) {
        std::filesystem::current_path(data());
        ASSERT_TRUE(InitStartupDirectory());
        ThumbnailIndex index;
        LoadThumbnails(index);
        EXPECT_NE(FindThumbnail(index, gif.stem().string()), nullptr) << gif;
        std::filesystem::current_path(root.path());
    }
};

TEST_F(ProgramTest, StartsWithThePanelAtTheRightAndTheWholeScreenFrameBlinking) {
    x.watchRoot();
    start();
    EXPECT_EQ(panel()->rect, kPanel);

    // The frame covers the screen and blinks: shown when the panel arms itself, then hidden,
    // shown, hidden, shown, hidden, and it stays hidden. The window manager takes the window in
    // each time it is shown after being hidden; it may merge a show that follows a hide before it
    // handled the hide, so at least one show after the first proves the blinking.
    std::optional<WindowState> frame;
    ASSERT_TRUE(WaitFor([&] { return (frame = frameAt(kScreen)).has_value(); }));
    EXPECT_TRUE(WaitFor([&] { return x.timesShown(frame->id) >= 2 && !viewable(frame->id); }))
        << x.timesShown(frame->id);

    // Resting on the start button shows the frame; leaving hides it.
    ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(kPanel.left + 115) + " " +
                          std::to_string(kPanel.top + 575)));
    EXPECT_TRUE(WaitFor([&] { return viewable(frame->id); }));
    ASSERT_TRUE(x.xdotool("mousemove 200 900"));
    EXPECT_TRUE(WaitFor([&] { return !viewable(frame->id); }));

    // All data went to the data folder, nothing to the directory it was started from.
    for (const char* folder : {"movies", "gif", "temp"})
        EXPECT_TRUE(std::filesystem::is_directory(data() / folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_empty(root.path() / "elsewhere"));
}

TEST_F(ProgramTest, F9RecordsTheWholeScreenIntoAGifBelowTheTarget) {
    writeSettings(settingsFile());
    start();
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "the panel stayed during recording";
    ASSERT_TRUE(WaitFor([&] { return panelShown(); })) << "the panel did not come back";

    const std::filesystem::path gif = waitForGif();
    const auto size = GifSize(gif);
    ASSERT_TRUE(size);
    // The screen less the frame's 4-pixel ring, 1912 x 1072, fitted into 480 x 320.
    EXPECT_EQ(size->first, 480);
    EXPECT_NEAR(size->second, 269, 1);
    EXPECT_LT(std::filesystem::file_size(gif), 1u << 20);
    expectThumbnailOf(gif);
    EXPECT_TRUE(std::filesystem::is_empty(root.path() / "elsewhere"));
}

TEST_F(ProgramTest, APickedRegionIsRecordedExactly) {
    writeSettings(settingsFile());
    start();
    std::optional<WindowState> frame;
    ASSERT_TRUE(WaitFor([&] { return (frame = frameAt(kScreen)).has_value(); }));
    pickRegion(Rect{200, 200, 600, 500}, frame->id);
    EXPECT_EQ(x.window(frame->id)->rect, Rect::fromSize(196, 196, 408, 308));

    clickPanel(115, 575); // start
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); }));
    const std::filesystem::path gif = waitForGif();
    EXPECT_EQ(GifSize(gif), std::make_pair(400, 300));
}

TEST_F(ProgramTest, ControlF9IsTheHotkeyWhenTheSettingsSaySo) {
    writeSettings(settingsFile("1"));
    start();
    // F9 alone is not the hotkey now: had it started a recording, CTRL+F9 right after would
    // have stopped it at once, leaving a frame or two. A loaded machine may drop frames of the
    // three seconds, but never most of them.
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(x.xdotool("key ctrl+F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); }));
    const std::filesystem::path gif = waitForGif();
    EXPECT_GE(gifLengthMs(gif), 1000);
    EXPECT_EQ(FilesIn(data() / "gif", ".gif").size(), 1u);
}

TEST_F(ProgramTest, AFullScreenActiveWindowIsRecordedWhole) {
    writeSettings(settingsFile());
    start();
    // Choose a small region first.
    std::optional<WindowState> frame;
    ASSERT_TRUE(WaitFor([&] { return (frame = frameAt(kScreen)).has_value(); }));
    pickRegion(Rect{300, 300, 700, 600}, frame->id);

    // A full-screen program takes the focus, then the hotkey starts the recording.
    // This test program itself, by the link that stays valid even when its file is rebuilt.
    Process fullScreen({"/proc/self/exe", "--full-screen-window"}, {{"QT_QPA_PLATFORM", "xcb"}},
                       "/");
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowState& w : x.windowsOf(fullScreen.pid()))
            if (w.viewable && w.rect == kScreen)
                return x.xdotool("windowactivate --sync " + std::to_string(w.id));
        return false;
    }));
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); }));
    const std::filesystem::path gif = waitForGif();
    const auto size = GifSize(gif);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->first, 480);
    EXPECT_NEAR(size->second, 269, 1);
}

TEST_F(ProgramTest, CloseDuringAConversionStopsItEndsTheProgramAndWritesTheSettings) {
    writeSettings(settingsFile());
    start();
    std::filesystem::remove(data() / "Vorplex.ini"); // read at start; must come back at the end
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); }));
    ASSERT_TRUE(WaitFor([&] { return panelShown(); }));
    clickPanel(218, 12); // the close button, while the new work converts
    EXPECT_EQ(process.wait(), 0);
    EXPECT_NE(ReadFile((data() / "Vorplex.ini").string()).find("time=3"), std::string::npos);
    // Nothing half-made stays: either the work finished (GIF, no clip) or its clip is kept.
    const auto gifs = FilesIn(data() / "gif", ".gif");
    const auto clips = FilesIn(data() / "movies", ".clip");
    EXPECT_EQ(gifs.size() + clips.size(), 1u);
    for (const auto& gif : gifs)
        EXPECT_TRUE(GifSize(gif)) << gif;
}

TEST_F(ProgramTest, ASecondStartShowsTheFirstOnesPanelAndEnds) {
    start();
    clickPanel(196, 12); // minimise
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); }));
    Process second = program.start();
    EXPECT_EQ(second.wait(), 0);
    EXPECT_TRUE(WaitFor([&] { return panelShown(); }));
    EXPECT_TRUE(process.running());
}

class ProgramSignalTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramSignalTest, WritesTheSettingsAndEnds) {
    start();
    ASSERT_FALSE(std::filesystem::exists(data() / "Vorplex.ini"));
    process.signal(GetParam());
    EXPECT_EQ(process.wait(), 0);
    EXPECT_NE(ReadFile((data() / "Vorplex.ini").string()).find("[hotkey]"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalTest, ::testing::Values(SIGTERM, SIGINT));

} // namespace
} // namespace vp::e2e
