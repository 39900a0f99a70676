// The desktop's sharing dialog on the headless GNOME desktop with XWayland (scripts/wayland-test.sh
// --xwayland), for a program that holds no restore token yet: with a full-screen native Wayland
// window in front, the first `vorplex --toggle` must bring the dialog up where it can be seen
// (GNOME puts it behind the focused full-screen window when it is tied to no window of ours), and
// the recording must start once the dialog is answered. The screen is looked at through the
// portal itself (vorplex-gif with the grant the desktop was seeded with), since only the
// compositor's picture shows a native Wayland window and the dialog together.
#include "tests/e2e/GifPlayback.h"
#include "tests/e2e/PatternClient.h"
#include "tests/e2e/XSession.h"

#include "gifmaking/ClipFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vp::e2e {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr int kWidth = 1280, kHeight = 720;

// GNOME's dialog is drawn by GTK with its shadow inside the X window; these are the spots of its
// first monitor row and of its Share button within that window (xdg-desktop-portal-gnome 43).
constexpr int kShadowLeft = 61, kShadowTop = 56;
constexpr int kMonitorRowX = kShadowLeft + 85, kMonitorRowY = kShadowTop + 172;
constexpr int kShareFromRight = kShadowLeft + 45, kShareY = kShadowTop + 21;

bool onGnome() {
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    return desktop != nullptr && std::string(desktop) == "GNOME";
}

class WaylandDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("WAYLAND_DISPLAY") == nullptr || std::getenv("DISPLAY") == nullptr ||
            std::getenv("VP_SCREENCAST_TOKEN") == nullptr || !onGnome())
            return; // each test skips, saying why
        s_pattern = StartPatternClient();
    }
    static void TearDownTestSuite() { s_pattern.reset(); }

    WaylandDialogTest() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
    }

    void SetUp() override {
        if (std::getenv("VP_SCREENCAST_TOKEN") == nullptr || std::getenv("DISPLAY") == nullptr ||
            !onGnome())
            GTEST_SKIP() << "no headless GNOME desktop with XWayland: run through "
                            "scripts/wayland-test.sh --xwayland";
        ASSERT_NE(s_pattern, nullptr);
        x = std::make_unique<XSession>(std::getenv("DISPLAY"));
        // The program holds no token: the desktop asks. The tool that looks at the screen holds
        // the seeded grant's, so it is never asked.
        std::filesystem::create_directories(data());
        WriteFile((data() / "Vorplex.ini").string(),
                  "[main]\nfps=8\ntime=2\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\n"
                  "sign=e2e\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");
        std::filesystem::create_directories(root.path() / "shooter" / "Vorplex");
        WriteFile((root.path() / "shooter" / "Vorplex" / "ScreenCast.token").string(),
                  std::string(std::getenv("VP_SCREENCAST_TOKEN")) + "\n");
    }

    std::filesystem::path data() const { return program.dataDirectory(); }
    Process startProgram(const std::vector<std::string>& arguments = {}) {
        return program.start({}, arguments, {{"QT_QPA_PLATFORM", ""}, {"VORPLEX_CAPTURE", ""}});
    }
    bool panelShown() {
        for (const WindowState& w : x->windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == 230)
                return true;
        return false;
    }
    // The desktop's dialog: an X window of the portal's, once it is tied to one of ours.
    std::optional<WindowState> dialog() {
        std::FILE* found = popen("xdotool search --onlyvisible --name '^Screen Share$'", "r");
        if (found == nullptr)
            return std::nullopt;
        unsigned id = 0;
        const bool got = std::fscanf(found, "%u", &id) == 1;
        pclose(found);
        if (!got)
            return std::nullopt;
        std::optional<WindowState> w = x->window(id);
        return w && w->viewable ? w : std::nullopt;
    }
    // How much of `area` is the light grey of GTK's dialog card on the compositor's picture of
    // the screen (the share of sampled pixels); below zero when no picture could be had. Of the
    // pattern's bands only the white one comes near it.
    double cardShareOf(const Rect& area) {
        const std::string clipPath = (root.path() / "screen.clip").string();
        std::filesystem::remove(clipPath);
        const std::string region = std::to_string(area.left) + "," + std::to_string(area.top) +
                                   "," + std::to_string(area.width()) + "," +
                                   std::to_string(area.height());
        Process tool({VP_GIF_TOOL, "record", "--backend", "portal", "--fps", "4", "--seconds", "1",
                      "--region", region, "--max", "4096x4096", "--sign", "", clipPath},
                     {{"XDG_DATA_HOME", (root.path() / "shooter").string()}}, root.path());
        ClipFile clip;
        std::vector<uint8_t> bgrx;
        if (tool.wait() != 0 || !LoadClip(clipPath, clip) || clip.frames.empty() ||
            !DecodeFrame(clip, int32_t(clip.frames.size()) - 1, bgrx))
            return -1;
        const int w = clip.frames.back().width, h = clip.frames.back().height;
        int light = 0, samples = 0;
        for (int y = 2; y < h; y += 8) {
            for (int px = 2; px < w; px += 8, ++samples) {
                const uint8_t* p = bgrx.data() + (size_t(y) * size_t(w) + size_t(px)) * 4;
                const auto [low, high] = std::minmax({p[0], p[1], p[2]});
                light += low >= 225 && high - low <= 12;
            }
        }
        return samples > 0 ? double(light) / samples : 0.0;
    }

    TempDir root;
    Vorplex program;
    std::unique_ptr<XSession> x;
    Process process;
    static inline std::unique_ptr<PatternClient> s_pattern;
};

TEST_F(WaylandDialogTest,
       TheFirstToggleShowsTheDialogAboveAFullScreenWindowAndRecordsOnceAnswered) {
    process = startProgram();
    ASSERT_TRUE(WaitFor([&] { return panelShown() || !process.running(); }));
    ASSERT_TRUE(process.running()) << "the program ended at start: " << *process.wait();
    EXPECT_FALSE(std::filesystem::exists(data() / "ScreenCast.token"));

    Process toggler = startProgram({"--toggle"});
    ASSERT_EQ(toggler.wait(), 0);
    std::optional<WindowState> shown;
    ASSERT_TRUE(WaitFor([&] { return (shown = dialog()).has_value(); }))
        << "no sharing dialog tied to the program's window";

    // On the screen, above the full-screen window: where the dialog's card is, the screen is the
    // card's grey, not the pattern's bands (a corner of the pattern is the control).
    const Rect card{std::max(0, shown->rect.left + kShadowLeft + 20),
                    std::max(0, shown->rect.top + kShadowTop + 60),
                    std::min(kWidth, shown->rect.right - kShadowLeft - 20),
                    std::min(kHeight, shown->rect.bottom - kShadowTop)};
    ASSERT_FALSE(card.isEmpty()) << "the dialog lies off the screen";
    const double covered = cardShareOf(card);
    ASSERT_GE(covered, 0) << "the screen could not be looked at";
    EXPECT_GT(covered, 0.6) << "the dialog is not on the screen: the pattern shows where it is";
    const double control = cardShareOf(Rect::fromSize(0, 0, 300, 200));
    EXPECT_GE(control, 0);
    EXPECT_LT(control, 0.3);

    // Answered as a user does: the monitor, then Share.
    const unsigned id = shown->id;
    ASSERT_TRUE(x->xdotool("mousemove --window " + std::to_string(id) + " " +
                           std::to_string(kMonitorRowX) + " " + std::to_string(kMonitorRowY) +
                           " click 1"));
    ASSERT_TRUE(x->xdotool("mousemove --window " + std::to_string(id) + " " +
                           std::to_string(shown->rect.width() - kShareFromRight) + " " +
                           std::to_string(kShareY) + " click 1"));
    EXPECT_TRUE(WaitFor([&] { return !dialog().has_value(); })) << "the dialog stayed";

    const std::filesystem::path gif = WaitForOneFinishedGif(data());
    ASSERT_FALSE(gif.empty()) << "no recording after the dialog was answered";
    EXPECT_GT(gifLengthMs(gif), 0);
    // The grant is kept: the next recording asks nothing.
    EXPECT_TRUE(std::filesystem::exists(data() / "ScreenCast.token"));
}

} // namespace
} // namespace vp::e2e
