// The program on a Wayland desktop without XWayland, end to end: the headless GNOME desktop of
// scripts/lib/wayland.sh (run by scripts/wayland-test.sh), the portal's sharing grant stored
// beforehand. A native Wayland client covers the screen with a still pattern of coloured bands;
// the program's windows are native Wayland windows, which nothing here can list, so the test
// finds them on the screen itself (a recording of it through the portal) and drives them with
// the compositor's own remote-desktop pointer.
#include "tests/e2e/GifPlayback.h"
#include "tests/e2e/PatternClient.h"
#include "tests/e2e/XSession.h"

#include "gifmaking/ClipFile.h"
#include "tests/platform/wayland/Pattern.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace vp::e2e {
namespace {

using testing::kColours;
using testing::kPalette;
using testing::TempDir;
using testing::WriteFile;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kPanelWidth = 230, kPanelHeight = 600;
// The region button on the panel, from its top left corner.
constexpr int kRegionButtonX = 30, kRegionButtonY = 543;

// A picture of the screen, 0xRRGGBB top row first.
struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // The pattern's phase that explains most of the screen's corners; -1 when none does.
    int phase() const {
        for (int p = 0; p < kColours; ++p) {
            int fits = 0;
            for (int x : {5, kWidth / 2, kWidth - 5})
                for (int y : {5, kHeight - 5})
                    fits += at(x, y) == patternAt(x, y, p);
            if (fits >= 4)
                return p;
        }
        return -1;
    }
    void save(const std::string& path) const {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, at(x, y));
        image.save(QString::fromStdString(path));
    }
};

// The compositor's remote-desktop session: a pointer that mutter moves and clicks with as if a
// user did, for native Wayland windows, which no X input reaches.
class RemotePointer {
public:
    bool open(std::string& why) {
        if (!m_bus.isConnected()) {
            why = "no session bus";
            return false;
        }
        QDBusInterface desktop("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                               "org.gnome.Mutter.RemoteDesktop", m_bus);
        const QDBusReply<QDBusObjectPath> session = desktop.call("CreateSession");
        if (!session.isValid()) {
            why = session.error().message().toStdString();
            return false;
        }
        m_session = std::make_unique<QDBusInterface>(
            "org.gnome.Mutter.RemoteDesktop", session.value().path(),
            "org.gnome.Mutter.RemoteDesktop.Session", m_bus);
        const QString id = m_session->property("SessionId").toString();
        QDBusInterface cast("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast",
                            "org.gnome.Mutter.ScreenCast", m_bus);
        const QDBusReply<QDBusObjectPath> castSession =
            cast.call("CreateSession", QVariantMap{{"remote-desktop-session-id", id}});
        if (!castSession.isValid()) {
            why = castSession.error().message().toStdString();
            return false;
        }
        QDBusInterface castCalls("org.gnome.Mutter.ScreenCast", castSession.value().path(),
                                 "org.gnome.Mutter.ScreenCast.Session", m_bus);
        // The absolute pointer moves on a stream's picture: the whole monitor's.
        const QDBusReply<QDBusObjectPath> stream =
            castCalls.call("RecordMonitor", QString(), QVariantMap{});
        if (!stream.isValid()) {
            why = stream.error().message().toStdString();
            return false;
        }
        m_stream = stream.value().path();
        const QDBusMessage started = m_session->call("Start");
        if (started.type() == QDBusMessage::ErrorMessage) {
            why = started.errorMessage().toStdString();
            return false;
        }
        return true;
    }
    ~RemotePointer() {
        if (m_session)
            m_session->call("Stop");
    }
    bool moveTo(double x, double y) {
        return ok(m_session->call("NotifyPointerMotionAbsolute", m_stream, x, y));
    }
    bool button(bool down) {
        constexpr int kLeftButton = 0x110; // BTN_LEFT
        return ok(m_session->call("NotifyPointerButton", kLeftButton, down));
    }
    // As a hand does it: the pointer rests over the spot before the press and the release.
    bool click(double x, double y) {
        if (!moveTo(x, y))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!button(true))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return button(false);
    }
    // Pressed at `from`, moved by way of the middle to `to`, released there.
    bool drag(double fromX, double fromY, double toX, double toY) {
        if (!moveTo(fromX, fromY) || !button(true))
            return false;
        for (int step = 1; step <= 4; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (!moveTo(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4))
                return false;
        }
        return button(false);
    }
    bool doubleClick(double x, double y) {
        if (!moveTo(x, y) || !button(true) || !button(false))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        return button(true) && button(false);
    }

private:
    static bool ok(const QDBusMessage& reply) { return reply.type() != QDBusMessage::ErrorMessage; }
    QDBusConnection m_bus = QDBusConnection::sessionBus();
    std::unique_ptr<QDBusInterface> m_session;
    QString m_stream;
};

class WaylandNativeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::getenv("WAYLAND_DISPLAY") == nullptr || std::getenv("DISPLAY") != nullptr ||
            std::getenv("VP_SCREENCAST_TOKEN") == nullptr)
            return; // each test skips, saying why
        static int argc = 1;
        static char name[] = "vp_test_e2e_wayland_native";
        static char* argv[] = {name, nullptr};
        s_application = new QCoreApplication(argc, argv); // for the bus
        s_pattern = StartPatternClient();
    }
    static void TearDownTestSuite() { s_pattern.reset(); }

    WaylandNativeTest() : program(root.path() / "home", root.path() / "elsewhere") {
        std::filesystem::create_directories(root.path() / "elsewhere");
    }

    void SetUp() override {
        if (std::getenv("VP_SCREENCAST_TOKEN") == nullptr || std::getenv("DISPLAY") != nullptr)
            GTEST_SKIP() << "no headless Wayland desktop without XWayland: run through "
                            "scripts/wayland-test.sh";
        ASSERT_NE(s_pattern, nullptr);
        std::filesystem::create_directories(data());
        WriteFile((data() / "ScreenCast.token").string(),
                  std::string(std::getenv("VP_SCREENCAST_TOKEN")) + "\n");
        std::string why;
        ASSERT_TRUE(pointer.open(why)) << why;
        // The test's own pictures of the screen go through a grant of their own: two sessions
        // restoring the same grant at once may get the sharing dialog instead.
        const std::string token = readUuid();
        ASSERT_FALSE(token.empty());
        Process grant({"/usr/bin/gdbus", "call", "--session", "--dest",
                       "org.freedesktop.impl.portal.PermissionStore", "--object-path",
                       "/org/freedesktop/impl/portal/PermissionStore", "--method",
                       "org.freedesktop.impl.portal.PermissionStore.Set", "screencast", "true",
                       token, "{'': ['yes']}",
                       "<('GNOME', uint32 1, <(int64 0, int64 0, [(uint32 0, uint32 1, "
                       "<'MetaVendor:MetaVirtualMonitor:0x00'>)])>)>"},
                      {}, root.path());
        ASSERT_EQ(grant.wait(), 0);
        std::filesystem::create_directories(shooterData() / "Vorplex");
        WriteFile((shooterData() / "Vorplex" / "ScreenCast.token").string(), token + "\n");
    }

    static std::string readUuid() {
        std::ifstream in("/proc/sys/kernel/random/uuid");
        std::string uuid;
        std::getline(in, uuid);
        return uuid;
    }
    std::filesystem::path shooterData() const { return root.path() / "shooter"; }

    std::filesystem::path data() const { return program.dataDirectory(); }
    // As a user starts it on a Wayland session without XWayland: no platform and no capture
    // named (the test command names X11 capture for every other test), the desktop's own
    // runtime folder (where its Wayland socket is).
    Process startProgram(const std::vector<std::string>& arguments = {}) {
        return program.start({}, arguments,
                             {{"QT_QPA_PLATFORM", ""},
                              {"VORPLEX_CAPTURE", ""},
                              {"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")}});
    }
    void toggle() {
        Process toggler = startProgram({"--toggle"});
        ASSERT_EQ(toggler.wait(), 0);
        ASSERT_TRUE(process.running());
    }
    // The screen now, through a recording of it by the portal (the tool keeps its token in the
    // program's data folder).
    // With VP_SCREENSHOTS set to a folder, a picture given a name is saved there as name.png.
    std::optional<Screen> screen(const char* name = nullptr) {
        const std::string clipPath = (root.path() / "screen.clip").string();
        std::filesystem::remove(clipPath);
        Process tool({VP_GIF_TOOL, "record", "--backend", "portal", "--fps", "4", "--seconds", "1",
                      "--max", "4096x4096", "--sign", "", clipPath},
                     {{"XDG_DATA_HOME", shooterData().string()}}, root.path());
        if (tool.wait() != 0)
            return std::nullopt;
        ClipFile clip;
        std::vector<uint8_t> bgrx;
        if (!LoadClip(clipPath, clip) || clip.frames.empty() ||
            !DecodeFrame(clip, int32_t(clip.frames.size()) - 1, bgrx))
            return std::nullopt;
        Screen shot;
        shot.width = clip.frames.back().width;
        shot.height = clip.frames.back().height;
        shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
        for (int y = 0; y < shot.height; ++y) {
            const uint8_t* row = bgrx.data() + size_t(shot.height - 1 - y) * size_t(shot.width) * 4;
            for (int x = 0; x < shot.width; ++x)
                shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] =
                    uint32_t(row[x * 4 + 2]) << 16 | uint32_t(row[x * 4 + 1]) << 8 | row[x * 4];
        }
        if (const char* folder = std::getenv("VP_SCREENSHOTS"); folder != nullptr && name)
            shot.save(std::string(folder) + "/" + name + ".png");
        return shot;
    }

    TempDir root;
    Vorplex program;
    RemotePointer pointer;
    Process process;
    static QCoreApplication* s_application;
    static inline std::unique_ptr<PatternClient> s_pattern;
};

QCoreApplication* WaylandNativeTest::s_application = nullptr;

// A colour as the screen's pictures show it: they are read from a recorded clip, whose 15-bit
// pixels give back each channel rounded to 5 bits.
constexpr uint32_t throughClip(uint32_t rgb) {
    return UnpackRgb15(PackRgb15(rgb)) & 0xFFFFFF;
}

// The panel's own background (the dark windows' 0x272727), which its left and right edge columns
// show from top to bottom.
constexpr uint32_t kPanelBackground = throughClip(0x272727);

// The panel: the one block of the screen 230 pixels wide whose columns are not the pattern for at
// least 600 rows on end. A window touching it above or below lengthens those runs: the desktop
// puts a panel shown again wherever it likes, over the notice too, so the run says nothing of
// where the panel starts. Its top is the first row where both edge columns are its background,
// and are so again 600 rows further down.
std::optional<Rect> findPanel(const Screen& shot, int phase) {
    int left = -1, right = -1;
    for (int x = 0; x < shot.width; ++x) {
        int run = 0, longest = 0;
        for (int y = 0; y < shot.height; ++y) {
            run = shot.at(x, y) != patternAt(x, y, phase) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= kPanelHeight - 10) {
            if (left < 0)
                left = x;
            right = x + 1;
        }
    }
    if (left < 0 || std::abs(right - left - kPanelWidth) > 2)
        return std::nullopt;
    const auto edgesArePanel = [&](int y) {
        return shot.at(left, y) == kPanelBackground && shot.at(right - 1, y) == kPanelBackground;
    };
    for (int top = 0; top + kPanelHeight <= shot.height; ++top)
        if (edgesArePanel(top) && edgesArePanel(top + kPanelHeight - 1))
            return Rect::fromSize(left, top, kPanelWidth, kPanelHeight);
    return std::nullopt;
}

// The picker's picture of the screen: between the dark bands on either side of its middle row
// (the window is wider than the picture), from the first row of the pattern's colours below the
// window's title in its middle column. Empty when the picker is not there.
std::optional<Rect> findPickerPicture(const Screen& shot) {
    constexpr uint32_t kAround = throughClip(0x303030);
    const int y = shot.height / 2;
    int left = -1, right = -1;
    for (int x = 0; x < shot.width / 2; ++x)
        if (shot.at(x, y) == kAround)
            left = x + 1;
    for (int x = shot.width - 1; x >= shot.width / 2; --x)
        if (shot.at(x, y) == kAround)
            right = x;
    if (left < 0 || right < 0 || right - left < shot.width / 2)
        return std::nullopt;
    const auto isPatternColour = [](uint32_t c) {
        return std::find(std::begin(kPalette), std::end(kPalette), c) != std::end(kPalette);
    };
    const int middle = (left + right) / 2;
    for (int top = 0; top < shot.height / 2; ++top) {
        if (isPatternColour(shot.at(middle, top)) && isPatternColour(shot.at(middle, top + 1)) &&
            isPatternColour(shot.at(middle, top + 2)))
            return Rect{left, top, right, top + (right - left) * kHeight / kWidth};
    }
    return std::nullopt;
}

// The pattern with the notice and then the panel drawn over it, as the desktop stacks them.
Screen patternWith(std::optional<Rect> notice, std::optional<Rect> panel, int phase) {
    Screen shot;
    shot.width = kWidth;
    shot.height = kHeight;
    shot.pixels.resize(size_t(kWidth) * size_t(kHeight));
    const auto inside = [](const std::optional<Rect>& r, int x, int y) {
        return r && x >= r->left && x < r->right && y >= r->top && y < r->bottom;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t c = patternAt(x, y, phase);
            if (inside(notice, x, y))
                c = 0xE8E8E8;
            if (inside(panel, x, y))
                // Its background, and a lighter button away from its edges.
                c = y >= panel->bottom - 40 && y < panel->bottom - 10 && x >= panel->left + 10 &&
                            x < panel->right - 10
                        ? 0x484848
                        : kPanelBackground;
            shot.pixels[size_t(y) * size_t(kWidth) + size_t(x)] = c;
        }
    return shot;
}

// The desktop places the panel shown again after the picker anew, beside the notice or over it.
TEST(FindPanelTest, FindsThePanelWhereverTheNoticeTouchesIt) {
    const struct {
        const char* what;
        std::optional<Rect> notice, panel;
    } cases[] = {
        {"alone", std::nullopt, Rect::fromSize(400, 60, kPanelWidth, kPanelHeight)},
        {"notice under its middle", Rect::fromSize(100, 100, 506, 217),
         Rect::fromSize(50, 50, kPanelWidth, kPanelHeight)},
        {"notice reaching above it", Rect::fromSize(50, 50, 506, 217),
         Rect::fromSize(100, 100, kPanelWidth, kPanelHeight)},
        {"notice reaching below it", Rect::fromSize(20, 500, 506, 217),
         Rect::fromSize(60, 10, kPanelWidth, kPanelHeight)},
        {"only the notice", Rect::fromSize(50, 50, 506, 217), std::nullopt},
    };
    constexpr int kPhase = 3;
    for (const auto& c : cases) {
        const std::optional<Rect> found = findPanel(patternWith(c.notice, c.panel, kPhase), kPhase);
        ASSERT_EQ(found.has_value(), c.panel.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->left, c.panel->left) << c.what;
            EXPECT_EQ(found->top, c.panel->top) << c.what;
        }
    }
}

TEST_F(WaylandNativeTest, ThePickerIsAWindowAndThePickedStreamPixelsAreRecorded) {
    WriteFile((data() / "Vorplex.ini").string(),
              "[main]\nfps=8\ntime=3\nfileMega=1\nwidthMax=480\nheightMax=320\ndither=0\n"
              "sign=e2e\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");
    process = startProgram();
    std::optional<Screen> shot;
    int phase = -1;
    std::optional<Rect> panel;
    ASSERT_TRUE(WaitFor([&] {
        shot = screen();
        phase = shot ? shot->phase() : -1;
        panel = phase >= 0 ? findPanel(*shot, phase) : std::nullopt;
        return panel.has_value() || !process.running();
    })) << "no panel appeared";
    ASSERT_TRUE(process.running()) << "the program ended at start: " << *process.wait();
    // The notice about the missing XWayland stays open beside the panel: it holds nothing up.

    // The first click on a window of another program may only give it the focus: again while
    // the panel is still there (a click once it has gone would land on the picker).
    std::optional<Rect> picture;
    bool panelGone = false;
    for (int attempt = 0; attempt < 3 && !picture && !panelGone; ++attempt) {
        ASSERT_TRUE(pointer.click(panel->left + kRegionButtonX, panel->top + kRegionButtonY));
        WaitFor(
            [&] {
                shot = screen("picker");
                picture = shot ? findPickerPicture(*shot) : std::nullopt;
                panelGone = shot && !findPanel(*shot, phase);
                return picture.has_value() || panelGone;
            },
            std::chrono::seconds(8));
    }
    if (!picture) {
        WaitFor([&] {
            shot = screen("picker");
            picture = shot ? findPickerPicture(*shot) : std::nullopt;
            return picture.has_value();
        });
    }
    ASSERT_TRUE(picture.has_value()) << "no picker window with the screen's picture";
    // Maximised, the picture is smaller than the stream: the selection is scaled back up.
    const double scale = double(picture->width()) / kWidth;
    EXPECT_LT(scale, 1.0);
    EXPECT_GT(scale, 0.8);

    // A rectangle of the stream's pixels away from where the desktop puts new windows (top left),
    // drawn on its place in the picture; it starts four stream pixels in from the press.
    const Rect wanted{760, 380, 960, 530};
    const auto onPicture = [&](double sx, double sy) {
        return std::make_pair(picture->left + sx * scale, picture->top + sy * scale);
    };
    const auto [fromX, fromY] = onPicture(wanted.left - 4, wanted.top - 4);
    const auto [toX, toY] = onPicture(wanted.right, wanted.bottom);
    const auto [midX, midY] =
        onPicture((wanted.left + wanted.right) / 2.0, (wanted.top + wanted.bottom) / 2.0);
    // The picker may still be settling when it is first seen: draw again until it accepts (a
    // press outside a rectangle already drawn does nothing).
    bool accepted = false;
    for (int attempt = 0; attempt < 3 && !accepted; ++attempt) {
        ASSERT_TRUE(pointer.drag(fromX, fromY, toX, toY));
        if (attempt == 0 && std::getenv("VP_SCREENSHOTS") != nullptr) {
            ASSERT_TRUE(pointer.moveTo(toX, toY) && pointer.button(true));
            screen("wayland-native-picker"); // a rectangle being drawn, for the README
            ASSERT_TRUE(pointer.button(false));
        }
        ASSERT_TRUE(pointer.doubleClick(midX, midY));
        accepted = WaitFor(
            [&] {
                shot = screen("after-double-click");
                return shot && !findPickerPicture(*shot);
            },
            std::chrono::seconds(8));
    }
    ASSERT_TRUE(accepted) << "the picker did not take the rectangle";
    ASSERT_TRUE(WaitFor([&] {
        shot = screen("panel-back");
        return shot && findPanel(*shot, phase);
    })) << "the panel did not come back";
    ASSERT_TRUE(pointer.moveTo(kWidth - 5, 5)); // off the region

    toggle();
    if (std::getenv("VP_SCREENSHOTS") != nullptr)
        screen("wayland-native-recording"); // the toolbar while recording, no frame
    const std::filesystem::path gif = WaitForOneFinishedGif(data());
    ASSERT_FALSE(gif.empty()) << "no finished GIF";
    int width = 0, height = 0;
    const auto frames = gifFrames(gif, width, height);
    ASSERT_FALSE(frames.empty());
    // The test places the pointer on the picture to a fraction of a pixel's rounding: one stream
    // pixel either way. The recording holds the stream's own pixels under the rectangle, one to
    // one: no scaling on the way.
    EXPECT_NEAR(width, wanted.width(), 1);
    EXPECT_NEAR(height, wanted.height(), 1);
    constexpr int kTimeBarRows = 5; // the GIF's playback bar
    int best = width * height;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            int differing = 0;
            for (int y = 0; y < height - kTimeBarRows; ++y)
                for (int x = 0; x < width; ++x)
                    differing += frames.back()[size_t(y) * size_t(width) + size_t(x)] !=
                                 patternAt(wanted.left + dx + x, wanted.top + dy + y, phase);
            best = std::min(best, differing);
        }
    }
    // Only the watermark's pixels differ.
    EXPECT_LT(best, width * height / 50) << best << " pixels differ";
}

} // namespace
} // namespace vp::e2e
