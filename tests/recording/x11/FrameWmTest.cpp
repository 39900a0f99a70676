// The frame and the toolbar under a window manager (openbox): the frame stays where it was put,
// a corner drag resizes it down to the minimum, and a full-screen program in the foreground is
// recognised (another program's only; ours never counts).
#include "platform/ForegroundWindow.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CRecorderDlg.h"
#include "settings/RecorderSettings.h"
#include "tests/recording/x11/RecorderX11.h"
#include "tests/support/TempDir.h"
#include "tests/support/X11Desktop.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace vp {
namespace {

using namespace vp::testing;

// Another program's window on a connection of its own, managed by the window manager.
class OtherProgram {
public:
    OtherProgram() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherProgram() { xcb_disconnect(m_connection); }

    // A window mapped at the size, in the full-screen state when asked, without the window
    // manager's decorations when asked.
    xcb_window_t open(int width, int height, bool fullScreen, bool undecorated = false) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {0x808080};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        if (fullScreen) {
            const xcb_atom_t state = atom("_NET_WM_STATE_FULLSCREEN");
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"),
                                XCB_ATOM_ATOM, 32, 1, &state);
        }
        if (undecorated) {
            const uint32_t hints[5] = {2, 0, 0, 0, 0}; // decorations given, none
            const xcb_atom_t motif = atom("_MOTIF_WM_HINTS");
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5,
                                hints);
        }
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }
    // Asks the window manager to activate the window, as a pager would.
    void activate(xcb_window_t window) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2; // from a pager
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        sync();
    }
    void move(xcb_window_t window, int x, int y) {
        const uint32_t values[] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             values);
        sync();
    }
    void close(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        sync();
    }
    xcb_window_t active() {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW,
                             0, 1),
            nullptr);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (reply && xcb_get_property_value_length(reply) == 4) {
            window = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return window;
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// Asks until the window manager has made the window active: a window mapped a moment ago may
// not be managed yet when the first request arrives.
bool activated(OtherProgram& other, xcb_window_t window) {
    return waitFor([&] {
        other.activate(window);
        return other.active() == window;
    });
}

class FrameWm : public ::testing::Test {
protected:
    FrameWm() {
        std::filesystem::create_directories("movies");
        RecorderSettings settings;
        settings.hotkey = {};
        SaveSettings(kSettingsFileName, settings);
        pointer.moveTo(1900, 1000);
        frame.borderLeft = frame.borderTop = frame.borderRight = frame.borderBottom = 4;
        frame.Create();
        frame.SetToolbar(&toolbar);
        toolbar.desktop = testing::X11Desktop();
        toolbar.create();
    }

    TempDir dir;
    RealPointer pointer;
    CCapWnd frame;
    CRecorderDlg toolbar{frame};
};

TEST_F(FrameWm, AFullScreenProgramInTheForegroundIsRecognised) {
    OtherProgram other;
    EXPECT_FALSE(ForegroundCoversDesktop(WindowSystem::X11)); // nothing is active yet

    const xcb_window_t small = other.open(400, 300, false);
    ASSERT_TRUE(activated(other, small));
    EXPECT_FALSE(ForegroundCoversDesktop(WindowSystem::X11));

    const xcb_window_t game = other.open(1920, 1080, true);
    ASSERT_TRUE(activated(other, game));
    EXPECT_TRUE(ForegroundCoversDesktop(WindowSystem::X11));

    // The toolbar then sits inside the lower right corner of a whole-screen frame.
    frame.MoveWindowPixels(Rect::fromSize(0, 0, 1920, 1080));
    EXPECT_EQ(toolbar.pos(), QPoint(1920 - 300 - 2, 1080 - 30 - 2));
    other.close(game);

    // A borderless window exactly as large as the screen covers it too.
    const xcb_window_t borderless = other.open(1920, 1080, false, true);
    ASSERT_TRUE(activated(other, borderless));
    EXPECT_TRUE(waitFor([] { return ForegroundCoversDesktop(WindowSystem::X11); }));
    other.close(borderless);
    other.close(small);

    // A full-screen window of our own does not count.
    QWidget ours;
    ours.showFullScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    ASSERT_TRUE(waitFor([&] {
        ours.activateWindow();
        return other.active() == ours.winId();
    }));
    EXPECT_FALSE(ForegroundCoversDesktop(WindowSystem::X11));
}

// The screen split into two monitors side by side while the test runs, as a desk of two shows it.
class TwoMonitors {
public:
    TwoMonitors() {
        m_ok = std::system("xrandr --setmonitor L 960/240x1080/270+0+0 screen >/dev/null && "
                           "xrandr --setmonitor R 960/240x1080/270+960+0 none >/dev/null") == 0 &&
               waitFor([] { return QGuiApplication::screens().size() == 2; });
    }
    ~TwoMonitors() {
        (void)!std::system("xrandr --delmonitor R >/dev/null 2>&1; "
                           "xrandr --delmonitor L >/dev/null 2>&1");
        waitFor([] { return QGuiApplication::screens().size() == 1; });
    }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

TEST_F(FrameWm, AWindowCoveringTheSecondMonitorIsAFullScreenProgram) {
    TwoMonitors monitors;
    ASSERT_TRUE(monitors.ok()) << "xrandr could not split the display";
    OtherProgram other;
    const xcb_window_t video = other.open(960, 1080, false, true);
    other.move(video, 960, 0);
    ASSERT_TRUE(activated(other, video));
    EXPECT_TRUE(waitFor([] { return ForegroundCoversDesktop(WindowSystem::X11); }));

    // Across the two monitors' border it covers neither.
    other.move(video, 480, 0);
    EXPECT_TRUE(waitFor([] { return !ForegroundCoversDesktop(WindowSystem::X11); }));
    other.close(video);
}

TEST_F(FrameWm, TheFrameStaysWhereItWasPutAndACornerDragStopsAtTheMinimum) {
    frame.MoveWindowPixels(Rect::fromSize(100, 100, 400, 300));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(waitFor([&] { return frame.geometry() == QRect(100, 100, 400, 300); }))
        << frame.geometry().x() << "," << frame.geometry().y() << " " << frame.width() << "x"
        << frame.height();
    toolbar.show();
    pointer.moveTo(497, 397);
    ASSERT_TRUE(waitFor([&] { return frame.transparent == 0; }));
    pointer.moveTo(498, 398);
    pointer.press();
    ASSERT_TRUE(waitFor([&] { return frame.resizingByItself(); }));
    pointer.moveTo(560, 430);
    ASSERT_TRUE(waitFor([&] { return frame.geometry() == QRect(100, 100, 462, 332); }));
    pointer.moveTo(150, 150);
    ASSERT_TRUE(waitFor([&] { return frame.size() == QSize(280, 160); }));
    pointer.release();
    EXPECT_EQ(frame.pos(), QPoint(100, 100));
    EXPECT_TRUE(waitFor([&] { return toolbar.pos() == QPoint(100 + 280 - 300 - 2, 262); }));
}

} // namespace
} // namespace vp
