// What a new user meets first, end to end on a private X display with openbox: a whole-screen
// recording with its toolbar in sight and without the program's own panel in the picture.
#include "tests/e2e/XSession.h"

#include "gifmaking/GifAnimation.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace vp::e2e {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr int kScreenHeight = 1080;
const Rect kScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr uint8_t kPanelGrey = 39; // the panel's background, red = green = blue

// Two seconds at four frames a second: the first frame is all that is looked at.
const char kSettings[] = "[main]\nfps=4\ntime=2\nfileMega=1\nwidthMax=480\nheightMax=320\n"
                         "dither=0\nsign=\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9";

class ProgramFirstUseTest : public ::testing::Test {
protected:
    ProgramFirstUseTest() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
        std::filesystem::create_directories(data());
        WriteFile((data() / "Vorplex.ini").string(), kSettings);
    }

    std::filesystem::path data() const { return program.dataDirectory(); }

    void start() {
        process = program.start();
        ASSERT_TRUE(WaitFor([&] { return panel().has_value() || !process.running(); }));
        ASSERT_TRUE(process.running()) << "the program ended at start: " << *process.wait();
    }
    std::optional<WindowState> panel() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == kPanel.width())
                return w;
        return std::nullopt;
    }
    // The recording toolbar: the program's 300 x 30 window, while it is shown.
    std::optional<WindowState> toolbar() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && w.rect.width() == 300 && w.rect.height() == 30)
                return w;
        return std::nullopt;
    }

    TempDir root;
    XSession x;
    Vorplex program;
    Process process;
};

// The share of the pixels in `area` (GIF coordinates) that have the panel's grey.
double panelGreyShare(GifAnimation& gif, int frame, const Rect& area) {
    std::vector<uint8_t> pixels;
    if (!RenderGifFrame(gif, frame, pixels))
        return -1;
    int grey = 0, all = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const size_t row = size_t(gif.height - 1 - y) * size_t(gif.width) * 4; // bottom-up
        for (int x0 = area.left; x0 < area.right; ++x0, ++all) {
            const uint8_t* p = &pixels[row + size_t(x0) * 4];
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(int(p[c]) - kPanelGrey) <= 8;
            grey += near;
        }
    }
    return double(grey) / all;
}

TEST_F(ProgramFirstUseTest, AWholeScreenRecordingShowsItsToolbarAndLeavesThePanelOut) {
    start();
    ASSERT_TRUE(x.xdotool("key F9"));

    // The toolbar, with the countdown and the way to stop, lies wholly on the screen: inside the
    // lower right corner of the whole-screen frame, two pixels in from its edges.
    std::optional<WindowState> bar;
    ASSERT_TRUE(WaitFor([&] { return (bar = toolbar()).has_value(); }));
    EXPECT_EQ(bar->rect, Rect::fromSize(kScreenWidth - 302, kScreenHeight - 32, 300, 30));

    const std::filesystem::path gif = WaitForOneFinishedGif(data());
    ASSERT_FALSE(gif.empty()) << "no finished GIF";
    GifAnimation animation;
    ASSERT_TRUE(LoadGif(gif.string(), 0, 0, 0, 0, animation));
    // Where the panel was, inside the frame's 4-pixel ring, in the GIF's scale.
    const double scale = double(animation.width) / (kScreenWidth - 8);
    const auto scaled = [scale](int v) { return int(v * scale); };
    const Rect panelInGif{scaled(kPanel.left - 4) + 2, scaled(kPanel.top - 4) + 2,
                          scaled(kPanel.right - 4) - 2, scaled(kPanel.bottom - 4) - 2};
    // Had the panel been on the screen, most of its place would be its grey; the first frame
    // must be taken after it left.
    EXPECT_LT(panelGreyShare(animation, 0, panelInGif), 0.2);
    ReleaseGif(animation);
}

// The centre of the part of `a` that `b` covers.
std::pair<int, int> middleOfOverlap(const Rect& a, const Rect& b) {
    const Rect o{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return {(o.left + o.right) / 2, (o.top + o.bottom) / 2};
}

TEST_F(ProgramFirstUseTest, OurDialogsOpenAboveThePanelAndThePickerWantsCtrlOrAltWithALetter) {
    start();
    const auto at = [](int xp, int yp) { return std::to_string(xp) + " " + std::to_string(yp); };
    const auto click = [&](const Rect& window, int xp, int yp) {
        return x.xdotool("mousemove " + at(window.left + xp, window.top + yp) + " click 1");
    };
    const auto shownWindow = [&](const std::string& title) {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && w.title == title)
                return std::optional<WindowState>(w);
        return std::optional<WindowState>();
    };
    // What the user sees where the dialog and the panel overlap is the dialog.
    const auto onTop = [&](const WindowState& dialog, const Rect& panelRect) {
        const auto [px, py] = middleOfOverlap(dialog.rect, panelRect);
        return x.topLevelAt(px, py) == x.topLevelOf(dialog.id);
    };

    // The panel is dragged by a free spot to the middle of the screen.
    const Rect middle =
        Rect::fromSize((kScreenWidth - kPanel.width()) / 2, (kScreenHeight - kPanel.height()) / 2,
                       kPanel.width(), kPanel.height());
    // The window manager moves it once it has taken the pointer: the pointer goes on moving
    // until the panel follows, and a press the manager missed is made again.
    const auto dragged = [&] {
        x.xdotool("mousemove " + at(kPanel.left + 100, kPanel.top + 45) + " mousedown 1");
        const bool followed = WaitFor(
            [&] {
                x.xdotool("mousemove " + at(middle.left + 101, middle.top + 45) + " mousemove " +
                          at(middle.left + 100, middle.top + 45));
                return panel() && panel()->rect == middle;
            },
            std::chrono::seconds(5));
        x.xdotool("mouseup 1");
        return followed;
    };
    ASSERT_TRUE(WaitFor([&] { return panel() && (panel()->rect == middle || dragged()); }));
    ASSERT_TRUE(WaitFor([&] { return panel() && panel()->rect == middle; }));

    // Settings, then its hotkey button, the picker, "S" alone and its confirm button; back in
    // the settings, confirm writes the settings file at once.
    const auto pickInSettings = [&](const std::vector<std::pair<int, int>>& keys) {
        ASSERT_TRUE(click(middle, 176, 12)); // the settings button
        std::optional<WindowState> settings;
        ASSERT_TRUE(WaitFor([&] { return (settings = shownWindow("设置")).has_value(); }));
        EXPECT_TRUE(WaitFor([&] { return onTop(*settings, middle); }, std::chrono::seconds(10)))
            << "the settings dialog lies below the panel";
        ASSERT_TRUE(click(settings->rect, 254, 100)); // the hotkey button
        std::optional<WindowState> picker;
        ASSERT_TRUE(WaitFor([&] { return (picker = shownWindow("设置快捷键")).has_value(); }));
        EXPECT_TRUE(WaitFor([&] { return onTop(*picker, middle); }, std::chrono::seconds(10)))
            << "the picker lies below the panel";
        // The status line under the keys: empty (the dialog's grey) until a key is clicked.
        const Rect status = Rect::fromSize(picker->rect.left + 12, picker->rect.top + 268, 416, 32);
        const auto said = [&] {
            int bright = 0;
            for (const uint32_t p : x.screenPixels(status))
                bright += (p & 0xFF) > 160 && ((p >> 8) & 0xFF) > 160;
            return bright > 30; // white text
        };
        for (const auto& [kx, ky] : keys)
            ASSERT_TRUE(click(picker->rect, kx, ky));
        EXPECT_TRUE(WaitFor([&] { return said(); }, std::chrono::seconds(10))) << "no status";
        ASSERT_TRUE(click(picker->rect, 480, 284)); // 确定
        ASSERT_TRUE(WaitFor([&] { return (settings = shownWindow("设置")).has_value(); }));
        std::filesystem::remove(data() / "Vorplex.ini");
        // 确定, at the bottom under every row.
        ASSERT_TRUE(
            click(settings->rect, settings->rect.width() - 204, settings->rect.height() - 28));
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(data() / "Vorplex.ini"); }));
    };
    const std::pair<int, int> keyS{140, 158}, keyCtrl{40, 238};
    pickInSettings({keyS}); // "S 需要加上Ctrl或Alt"
    std::string saved = testing::ReadFile((data() / "Vorplex.ini").string());
    EXPECT_NE(saved.find("[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9\n"), std::string::npos)
        << saved;

    pickInSettings({keyCtrl, keyS}); // "CTRL+S  可用"
    saved = testing::ReadFile((data() / "Vorplex.ini").string());
    EXPECT_NE(saved.find("[hotkey]\nctrl=1\nshift=0\nalt=0\nchar=S\n"), std::string::npos) << saved;
    // And it is the hotkey now: it starts a recording, which hides the panel.
    ASSERT_TRUE(x.xdotool("key ctrl+s"));
    EXPECT_TRUE(WaitFor([&] { return !panel().has_value(); }));
}

} // namespace
} // namespace vp::e2e
