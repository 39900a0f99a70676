// The program on a Wayland desktop, end to end: the headless GNOME desktop of
// scripts/lib/wayland.sh with XWayland (run by scripts/wayland-test.sh --xwayland), or sway's of
// scripts/lib/sway.sh (--sway --xwayland), the portal's sharing grant stored beforehand. A native
// Wayland client covers the screen with a still pattern of coloured bands; the program, started as
// a user starts it (no platform named), puts its windows on XWayland, is driven there with real X
// input, and records through the portal, so the pattern (which XWayland itself cannot see) must be
// in its GIFs.
#include "tests/e2e/GifPlayback.h"
#include "tests/e2e/PatternClient.h"
#include "tests/e2e/XSession.h"

#include "tests/platform/wayland/Pattern.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vp::e2e {
namespace {

using testing::kBandWidth;
using testing::kColours;
using testing::kSplitY;
using testing::TempDir;
using testing::WriteFile;

// The desktop's one monitor, and where the program puts its panel on it, as on X11; on sway too,
// whose window manager would centre it.
constexpr int kWidth = 1280, kHeight = 720;
const Rect kScreen{0, 0, kWidth, kHeight};
const Rect kPanel = Rect::fromSize(kWidth - 250, 100, 230, 600);

std::string settingsWithLength(int seconds) {
    return "[main]\nfps=8\ntime=" + std::to_string(seconds) +
           "\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\nsign=e2e\n"
           "[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9";
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

class WaylandProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("WAYLAND_DISPLAY") == nullptr || std::getenv("DISPLAY") == nullptr ||
            std::getenv("VP_SCREENCAST_TOKEN") == nullptr)
            return; // each test skips, saying why
        s_pattern = StartPatternClient();
    }
    static void TearDownTestSuite() { s_pattern.reset(); }

    WaylandProgramTest() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
    }

    void SetUp() override {
        if (std::getenv("VP_SCREENCAST_TOKEN") == nullptr || std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no headless Wayland desktop with XWayland: run through "
                            "scripts/wayland-test.sh --xwayland";
        ASSERT_NE(s_pattern, nullptr);
        x = std::make_unique<XSession>(std::getenv("DISPLAY"));
        // The grant the desktop gave before: no sharing dialog that nobody here could answer.
        std::filesystem::create_directories(data());
        WriteFile((data() / "ScreenCast.token").string(),
                  std::string(std::getenv("VP_SCREENCAST_TOKEN")) + "\n");
    }

    std::filesystem::path data() const { return program.dataDirectory(); }
    // As a user starts it on a Wayland session: no platform and no capture named (the test
    // command names X11 capture for every other test).
    Process startProgram(const std::vector<std::string>& arguments = {}) {
        return program.start({}, arguments, {{"QT_QPA_PLATFORM", ""}, {"VORPLEX_CAPTURE", ""}});
    }
    void start(int lengthSeconds) {
        WriteFile((data() / "Vorplex.ini").string(), settingsWithLength(lengthSeconds));
        process = startProgram();
        ASSERT_TRUE(WaitFor([&] { return panel().has_value() || !process.running(); }));
        ASSERT_TRUE(process.running()) << "the program ended at start: " << *process.wait();
        ASSERT_TRUE(panelShown()) << "no panel appeared on XWayland";
    }
    // The panel, an X11 window: the program chose XWayland for its windows.
    std::optional<WindowState> panel() {
        for (const WindowState& w : x->windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == 230)
                return w;
        return std::nullopt;
    }
    bool panelShown() { return panel().has_value(); }
    bool viewable(unsigned id) {
        const std::optional<WindowState> w = x->window(id);
        return w && w->viewable;
    }
    // A later start with --toggle, which hands the toggle over and ends.
    void toggle() {
        Process toggler = startProgram({"--toggle"});
        ASSERT_EQ(toggler.wait(), 0);
        ASSERT_TRUE(process.running());
    }
    std::filesystem::path waitForGif() {
        std::filesystem::path gif = WaitForOneFinishedGif(data());
        EXPECT_FALSE(gif.empty()) << "no finished GIF";
        return gif;
    }

    TempDir root;
    Vorplex program;
    std::unique_ptr<XSession> x;
    Process process;
    static inline std::unique_ptr<PatternClient> s_pattern;
};

TEST_F(WaylandProgramTest, ThePanelIsWhereX11PutsItAndToggleRecordsTheScreen) {
    ASSERT_NO_FATAL_FAILURE(start(3));
    EXPECT_TRUE(WaitFor([&] { return panel() && panel()->rect == kPanel; }))
        << "the panel is not where the desktop puts it";

    toggle();
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "no recording started";
    ASSERT_TRUE(WaitFor([&] { return panelShown(); })) << "the panel did not come back";
    const std::filesystem::path gif = waitForGif();
    ASSERT_FALSE(gif.empty());
    // The screen less the frame's 4-pixel ring, 1272 x 712, fitted into 480 x 320.
    int width = 0, height = 0;
    const auto frames = gifFrames(gif, width, height);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(width, 480);
    EXPECT_NEAR(height, 269, 1);
    EXPECT_GE(gifLengthMs(gif), 1000);
    // The colours are the Wayland client's, which only the portal's stream carries: the middle
    // of every band, above and below the split, in the last frame (the toolbar and the
    // watermark cover a few of them).
    const std::vector<uint32_t>& last = frames.back();
    const double scale = double(width) / (kWidth - 8);
    int bestMatches = 0, samples = 0;
    for (int phase = 0; phase < kColours; ++phase) {
        int matches = 0;
        samples = 0;
        for (int band = 0; band < kWidth / kBandWidth; ++band) {
            for (int y : {kSplitY / 2, (kSplitY + kHeight) / 2}) {
                const int sx = band * kBandWidth + kBandWidth / 2;
                const int gx = int((sx - 4) * scale), gy = int((y - 4) * scale);
                if (gx >= width || gy >= height)
                    continue;
                ++samples;
                matches += near(last[size_t(gy) * size_t(width) + size_t(gx)],
                                patternAt(sx, y, phase), 24);
            }
        }
        bestMatches = std::max(bestMatches, matches);
    }
    EXPECT_GE(bestMatches * 10, samples * 8) << bestMatches << " of " << samples;
}

TEST_F(WaylandProgramTest, APickedRegionIsRecordedExactlyFromTheStream) {
    ASSERT_NO_FATAL_FAILURE(start(3));
    std::optional<WindowState> frame;
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowState& w : x->windowsOf(process.pid()))
            if (w.rect == kScreen && w.title == "Vorplex")
                frame = w;
        return frame.has_value();
    }));
    const Rect wanted{200, 200, 400, 350}; // two bands, across the split
    const auto at = [](int xp, int yp) { return std::to_string(xp) + " " + std::to_string(yp); };
    const Rect shown = kPanel;
    ASSERT_TRUE(WaitFor([&] { return panel() && panel()->rect == shown; }));
    ASSERT_TRUE(x->xdotool("mousemove " + at(shown.left + 30, shown.top + 543) +
                           " click 1")); // the region button
    // The picker's frozen screen, the stream's first picture, under the window manager (then
    // active) or beside it (sway's, which would take a full-screen program's full screen away).
    unsigned picker = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (const WindowState& w : x->windowsOf(process.pid()))
            if (w.viewable && w.rect == kScreen && w.id != frame->id)
                picker = w.overrideRedirect || x->activeWindow() == w.id ? w.id : 0;
        return picker != 0;
    }));
    const int midX = (wanted.left + wanted.right) / 2, midY = (wanted.top + wanted.bottom) / 2;
    // The picker may still be settling when it is first shown: draw again until it accepts. The
    // rectangle starts four pixels in from the press.
    bool accepted = false;
    for (int attempt = 0; attempt < 3 && !accepted; ++attempt) {
        ASSERT_TRUE(x->xdotool("mousemove " + at(wanted.left - 4, wanted.top - 4) +
                               " mousedown 1 mousemove " + at(midX, midY) + " mousemove " +
                               at(wanted.right, wanted.bottom) + " mouseup 1"));
        ASSERT_TRUE(x->xdotool("mousemove " + at(midX, midY) + " click --repeat 2 --delay 80 1"));
        accepted = WaitFor([&] { return !viewable(picker); }, std::chrono::seconds(5));
    }
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(WaitFor([&] { return panelShown(); }));
    EXPECT_EQ(x->window(frame->id)->rect, Rect::fromSize(196, 196, 208, 158));
    ASSERT_TRUE(x->xdotool("mousemove 900 600")); // off the frame, the panel and the region

    toggle();
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "no recording started";
    const std::filesystem::path gif = waitForGif();
    ASSERT_FALSE(gif.empty());
    int width = 0, height = 0;
    const auto frames = gifFrames(gif, width, height);
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(width, wanted.width());
    ASSERT_EQ(height, wanted.height());
    // Every frame holds the pattern's pixels under the picked rectangle, one to one; only the
    // watermark's pixels differ, and the GIF's own playback-position bar in the bottom five rows.
    constexpr int kTimeBarRows = 5;
    int phase = -1;
    for (int p = 0; p < kColours && phase < 0; ++p)
        if (frames.back()[0] == patternAt(wanted.left, wanted.top, p))
            phase = p;
    ASSERT_GE(phase, 0) << std::hex << frames.back()[0];
    for (size_t f = 0; f < frames.size(); ++f) {
        int differing = 0;
        for (int y = 0; y < height - kTimeBarRows; ++y)
            for (int xp = 0; xp < width; ++xp)
                differing += frames[f][size_t(y) * size_t(width) + size_t(xp)] !=
                             patternAt(wanted.left + xp, wanted.top + y, phase);
        EXPECT_LT(differing, width * height / 50) << "frame " << f << ": " << differing;
    }
}

TEST_F(WaylandProgramTest, ASecondToggleStopsTheRecording) {
    constexpr int kLengthSeconds = 30; // cannot run out during the test
    ASSERT_NO_FATAL_FAILURE(start(kLengthSeconds));
    toggle();
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "no recording started";
    toggle();
    ASSERT_TRUE(WaitFor([&] { return panelShown(); })) << "the panel did not come back";
    const std::filesystem::path gif = waitForGif();
    ASSERT_FALSE(gif.empty());
    const int64_t length = gifLengthMs(gif);
    EXPECT_GT(length, 0);
    EXPECT_LT(length, kLengthSeconds * 1000 * 2 / 3);
}

} // namespace
} // namespace vp::e2e
