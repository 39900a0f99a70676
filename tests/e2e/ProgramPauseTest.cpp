// Pause, resume and cancel in the real program on a private X display: the pause hotkey around a
// stretch in which the screen keeps changing, and `vorplex --cancel` during a recording.
#include "tests/e2e/XSession.h"

#include "gifmaking/GifAnimation.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

namespace vp::e2e {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr int kLengthSeconds = 6; // the default length
constexpr uint32_t kBefore = 0x0000FF, kAfter = 0x00FF00;
constexpr uint32_t kPauseColours[] = {0xFF00FF, 0x00FFFF, 0xFFFF00};
constexpr uint32_t kRingRecording = 0xFF0000, kRingPaused = 0xFFB000;

// An older settings file: no [pause] section, so the pause hotkey is the default Shift+F9.
std::string settingsFile() {
    return "[main]\nfps=8\ntime=" + std::to_string(kLengthSeconds) +
           "\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\nsign=e2e\n"
           "[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9";
}

// The root window's colour, set from a connection of the test's own; the screen shows it once
// the call returns.
class RootColour {
public:
    explicit RootColour(const std::string& display)
        : m_connection(xcb_connect(display.c_str(), nullptr)) {}
    ~RootColour() { xcb_disconnect(m_connection); }
    bool set(uint32_t rgb) {
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_change_window_attributes(m_connection, root, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(m_connection, 0, root, 0, 0, 0, 0);
        // A round trip: the server has painted before anything later is sent (a key press).
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return true;
    }

private:
    xcb_connection_t* m_connection;
};

// The colour in the middle of each frame of a GIF, in 0xRRGGBB, each channel read as on or off.
std::vector<uint32_t> middleColours(const std::filesystem::path& path, int64_t* lengthMs) {
    std::vector<uint32_t> colours;
    GifAnimation animation;
    if (!LoadGif(path.string(), 0, 0, 0, 0, animation))
        return colours;
    *lengthMs = TotalDuration(animation);
    std::vector<uint8_t> pixels;
    for (int32_t i = 0; i < animation.frameCount; ++i) {
        if (!RenderGifFrame(animation, i, pixels))
            break;
        const size_t middle =
            (size_t(animation.height / 2) * size_t(animation.width) + size_t(animation.width / 2)) *
            4;
        colours.push_back((pixels[middle + 2] > 128 ? 0xFF0000u : 0u) |
                          (pixels[middle + 1] > 128 ? 0x00FF00u : 0u) |
                          (pixels[middle] > 128 ? 0x0000FFu : 0u));
    }
    ReleaseGif(animation);
    return colours;
}

class ProgramPauseTest : public ::testing::Test {
protected:
    ProgramPauseTest() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
    }

    std::filesystem::path data() const { return program.dataDirectory(); }
    bool panelShown() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect == kPanel)
                return true;
        return false;
    }
    // The frame's ring, at the left edge of the screen when the whole screen is recorded.
    std::optional<uint32_t> ring() {
        const std::vector<uint32_t> pixels = x.screenPixels(Rect::fromSize(1, 540, 1, 1));
        return pixels.empty() ? std::nullopt : std::optional<uint32_t>(pixels[0]);
    }
    // The works' files: every file of movies/ and gif/ with its size.
    std::map<std::string, uintmax_t> works() {
        std::map<std::string, uintmax_t> files;
        for (const char* folder : {"movies", "gif"})
            for (const auto& entry : std::filesystem::directory_iterator(data() / folder))
                files[entry.path().string()] = entry.file_size();
        return files;
    }

    TempDir root;
    XSession x;
    Vorplex program;
    Process process;
};

TEST_F(ProgramPauseTest, APausedStretchIsLeftOutAndACancelLeavesTheWorksAsTheyWere) {
    std::filesystem::create_directories(data());
    WriteFile((data() / "Vorplex.ini").string(), settingsFile());
    RootColour colour(x.display());
    ASSERT_TRUE(colour.set(kBefore));
    process = program.start();
    ASSERT_TRUE(WaitFor([&] { return panelShown() || !process.running(); }));
    ASSERT_TRUE(panelShown()) << "no panel appeared";

    // A recording cancelled from a later start: nothing is kept, the panel comes back.
    const std::map<std::string, uintmax_t> before = works();
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown() && ring() == kRingRecording; }));
    Process canceller = program.start({}, {"--cancel"});
    ASSERT_EQ(canceller.wait(), 0);
    ASSERT_TRUE(WaitFor([&] { return panelShown(); })) << "the panel did not come back";
    EXPECT_EQ(works(), before);

    // F9, then Shift+F9 two seconds in, and again three seconds later; the length runs out.
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown() && ring() == kRingRecording; }));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(x.xdotool("key shift+F9"));
    ASSERT_TRUE(WaitFor([&] { return ring() == kRingPaused; })) << "the ring did not turn amber";
    // The screen changes all through the pause.
    const auto resumeAt = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (size_t i = 0; std::chrono::steady_clock::now() < resumeAt; ++i) {
        ASSERT_TRUE(colour.set(kPauseColours[i % std::size(kPauseColours)]));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_TRUE(colour.set(kAfter));
    ASSERT_TRUE(x.xdotool("key shift+F9"));
    ASSERT_TRUE(WaitFor([&] { return ring() == kRingRecording; }));
    EXPECT_TRUE(process.running());

    const std::filesystem::path gif = WaitForOneFinishedGif(data());
    ASSERT_FALSE(gif.empty()) << "no finished GIF";
    int64_t lengthMs = 0;
    const std::vector<uint32_t> colours = middleColours(gif, &lengthMs);
    ASSERT_FALSE(colours.empty());
    // The recorded time is the whole length: more than the two seconds before the pause and the
    // one second after it that a length counting the pause would leave, and no frozen stretch on
    // top of it. (A loaded machine may drop frames, never add them.)
    EXPECT_GT(lengthMs, (kLengthSeconds - 3) * 1000 + 500);
    EXPECT_LE(lengthMs, kLengthSeconds * 1000 + 250);
    std::set<uint32_t> seen(colours.begin(), colours.end());
    for (uint32_t pauseColour : kPauseColours)
        EXPECT_EQ(seen.count(pauseColour), 0u) << std::hex << pauseColour;
    EXPECT_EQ(seen.count(kBefore), 1u);
    EXPECT_EQ(seen.count(kAfter), 1u);
    // Before, then after, and nothing between.
    const auto firstAfter = std::find(colours.begin(), colours.end(), kAfter);
    EXPECT_TRUE(std::all_of(colours.begin(), firstAfter, [](uint32_t c) { return c == kBefore; }));
    EXPECT_TRUE(std::all_of(firstAfter, colours.end(), [](uint32_t c) { return c == kAfter; }));
}

} // namespace
} // namespace vp::e2e
