// The program on a desk of two monitors side by side (one X screen of 3840 x 1080 split into two
// RandR monitors): a region picked on the second monitor, and the whole-screen button of a panel
// moved there, record that monitor's pixels, which show bands of known colours while the first
// stays black.
#include "tests/e2e/GifPlayback.h"
#include "tests/e2e/XSession.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace vp::e2e {
namespace {

const Rect kFirst = Rect::fromSize(0, 0, 1920, 1080);
const Rect kSecond = Rect::fromSize(1920, 0, 1920, 1080);
const Rect kWholeScreen{0, 0, 3840, 1080};
// Where the panel stands on the second monitor once dragged there.
const Rect kPanelOnSecond = Rect::fromSize(kSecond.right - 250, 100, 230, 600);
// Four upright bands across the second monitor, 480 pixels each.
constexpr uint32_t kBands[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
constexpr int kBandWidth = 480;

std::string settingsFile() {
    return "[main]\nfps=8\ntime=3\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\nsign=e2e\n"
           "[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9";
}

std::string at(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// Whether two colours differ by no more than a GIF palette's rounding in any channel.
bool near(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 24)
            return false;
    return true;
}

// The bands, drawn by windows of their own below every other window on the second monitor. The
// window manager leaves them alone (override-redirect), so they stay where they are put.
class Bands {
public:
    explicit Bands(const std::string& display)
        : m_connection(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        for (int i = 0; i < 4; ++i) {
            const xcb_window_t id = xcb_generate_id(m_connection);
            const uint32_t values[] = {kBands[i], 1};
            xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, screen->root,
                              int16_t(kSecond.left + i * kBandWidth), int16_t(kSecond.top),
                              uint16_t(kBandWidth), uint16_t(kSecond.height()), 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
            xcb_map_window(m_connection, id);
            const uint32_t below = XCB_STACK_MODE_BELOW;
            xcb_configure_window(m_connection, id, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        }
        // A round trip: the server has made them by the time the constructor returns.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~Bands() { xcb_disconnect(m_connection); }
    Bands(const Bands&) = delete;
    Bands& operator=(const Bands&) = delete;

private:
    xcb_connection_t* m_connection;
};

class ProgramMonitorsTest : public ::testing::Test {
protected:
    ProgramMonitorsTest() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
        std::filesystem::create_directories(program.dataDirectory());
        vp::testing::WriteFile((program.dataDirectory() / "Vorplex.ini").string(), settingsFile());
    }

    void start() {
        ASSERT_TRUE(WaitFor([&] {
            return x.screenPixels(Rect::fromSize(kSecond.left, 0, 1, 1)) ==
                   std::vector<uint32_t>{kBands[0]};
        })) << "the bands were not shown";
        process = program.start({}, {}, {{"VORPLEX_CAPTURE", "x11"}});
        ASSERT_TRUE(WaitFor([&] { return panel().has_value() || !process.running(); }));
        ASSERT_TRUE(process.running()) << "the program ended at start";
    }
    std::optional<WindowState> panel() {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect.width() == 230)
                return w;
        return std::nullopt;
    }
    std::optional<WindowState> windowOf(const Rect& rect, unsigned except = 0) {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && w.rect == rect && w.id != except)
                return w;
        return std::nullopt;
    }
    // The panel is dragged by a free spot to the second monitor's right edge. The window manager
    // moves it once it has taken the pointer: the pointer goes on moving until the panel follows.
    void dragPanelToSecond() {
        const Rect from = panel()->rect;
        const auto dragged = [&] {
            x.xdotool("mousemove " + at(from.left + 100, from.top + 45) + " mousedown 1");
            const bool followed = WaitFor(
                [&] {
                    x.xdotool(
                        "mousemove " + at(kPanelOnSecond.left + 101, kPanelOnSecond.top + 45) +
                        " mousemove " + at(kPanelOnSecond.left + 100, kPanelOnSecond.top + 45));
                    return panel() && panel()->rect == kPanelOnSecond;
                },
                std::chrono::seconds(5));
            x.xdotool("mouseup 1");
            return followed;
        };
        ASSERT_TRUE(
            WaitFor([&] { return panel() && (panel()->rect == kPanelOnSecond || dragged()); }));
    }
    void clickPanel(int x0, int y0) {
        const Rect p = panel()->rect;
        ASSERT_TRUE(x.xdotool("mousemove " + at(p.left + x0, p.top + y0) + " click 1"));
    }
    std::vector<uint32_t> recordedFrame(int& width, int& height) {
        const std::filesystem::path gif = WaitForOneFinishedGif(program.dataDirectory());
        EXPECT_FALSE(gif.empty()) << "no finished GIF";
        const auto frames = gifFrames(gif, width, height);
        return frames.empty() ? std::vector<uint32_t>{} : frames.front();
    }

    vp::testing::TempDir root;
    XSession x{{kFirst, kSecond}};
    Bands bands{x.display()};
    Vorplex program;
    Process process;
};

TEST_F(ProgramMonitorsTest, ARegionPickedOnTheSecondMonitorIsRecordedWithItsPixels) {
    start();
    std::optional<WindowState> frame;
    ASSERT_TRUE(WaitFor([&] { return (frame = windowOf(kFirst)).has_value(); }))
        << "the panel framed no whole monitor at start";

    // The picker spans both monitors.
    clickPanel(30, 543);
    std::optional<WindowState> picker;
    ASSERT_TRUE(WaitFor([&] { return (picker = windowOf(kWholeScreen, frame->id)).has_value(); }))
        << "no picker over both monitors";
    // A rectangle across the first two bands: 80 pixels of red, then green.
    const Rect wanted{2320, 300, 2720, 600};
    ASSERT_TRUE(x.pickRectangle(wanted, [&] { return !windowOf(kWholeScreen, frame->id); }))
        << "the picker took no rectangle on the second monitor";
    // The frame's inside is the rectangle, on the second monitor.
    ASSERT_TRUE(WaitFor([&] {
        const std::optional<WindowState> w = x.window(frame->id);
        return w && w->viewable && w->rect == Rect::fromSize(2316, 296, 408, 308) && panel();
    })) << "the frame did not go around the rectangle";

    clickPanel(115, 575); // start
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = recordedFrame(width, height);
    ASSERT_EQ(width, 400);
    ASSERT_EQ(height, 300);
    for (int y : {10, 150, 290}) {
        for (int x0 : {10, 70}) // the red band
            EXPECT_TRUE(near(pixels[size_t(y * width + x0)], kBands[0])) << x0 << "," << y;
        for (int x0 : {90, 250, 390}) // the green band
            EXPECT_TRUE(near(pixels[size_t(y * width + x0)], kBands[1])) << x0 << "," << y;
    }
}

TEST_F(ProgramMonitorsTest, TheWholeScreenButtonOfAPanelOnTheSecondMonitorRecordsThatMonitor) {
    start();
    dragPanelToSecond();
    clickPanel(74, 543); // the whole-screen button
    ASSERT_TRUE(WaitFor([&] { return windowOf(kSecond).has_value(); }))
        << "the frame did not cover the second monitor";

    clickPanel(115, 575); // start
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = recordedFrame(width, height);
    // The monitor less the frame's 4-pixel ring, 1912 x 1072, fitted into 480 x 320.
    ASSERT_EQ(width, 480);
    ASSERT_NEAR(height, 269, 1);
    const double scale = 480.0 / 1912;
    for (int band = 0; band < 4; ++band) {
        const int x0 = int((band * kBandWidth + kBandWidth / 2 - 4) * scale);
        for (int y : {20, height / 2})
            EXPECT_TRUE(near(pixels[size_t(y * width + x0)], kBands[band]))
                << "band " << band << " at " << x0 << "," << y << ": " << std::hex
                << pixels[size_t(y * width + x0)];
    }
}

TEST_F(ProgramMonitorsTest, APanelWhoseMonitorIsRemovedComesBackToThePrimary) {
    start();
    dragPanelToSecond();
    ASSERT_TRUE(x.xrandr({"--delmonitor", "M2"}));
    EXPECT_TRUE(WaitFor([&] {
        return panel() && panel()->rect == Rect::fromSize(1670, 100, 230, 600);
    })) << "the panel stayed at "
        << (panel() ? panel()->rect.left : -1);

    // A monitor added again is one the whole-screen button frames.
    ASSERT_TRUE(x.xrandr({"--setmonitor", "M2", "1920/480x1080/270+1920+0", "none"}));
    dragPanelToSecond();
    clickPanel(74, 543);
    EXPECT_TRUE(WaitFor([&] { return windowOf(kSecond).has_value(); }));
}

} // namespace
} // namespace vp::e2e
