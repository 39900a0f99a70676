#include "platform/Window.h"

#include <QCursor>
#include <QMouseEvent>
#include <QRegion>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vp {
namespace {

// A frameless top-level window that counts the pointer's visits.
class Spot : public Window {
public:
    explicit Spot(QRect geometry) : Window(nullptr, Qt::FramelessWindowHint) {
        setGeometry(geometry);
        setEraseColour(0x336699);
        setMouseTracking(true);
    }
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        ++moves;
        Window::mouseMoveEvent(event);
    }
};

void show(Window& window) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// Puts the real pointer at `global` and lets the X server's events arrive.
void pointTo(QPoint global) {
    QCursor::setPos(global);
    QTest::qWait(150);
}

TEST(X11Window, AMouseTransparentWindowLetsThePointerReachTheWindowBelow) {
    Spot below(QRect(100, 100, 200, 200));
    show(below);
    Spot above(QRect(150, 150, 200, 200));
    show(above);
    pointTo(QPoint(10, 10));

    above.setMouseTransparent(true);
    pointTo(QPoint(200, 200));
    pointTo(QPoint(210, 205));
    EXPECT_GT(below.moves, 0);
    EXPECT_EQ(above.moves, 0);

    above.setMouseTransparent(false);
    below.moves = 0;
    pointTo(QPoint(220, 220));
    pointTo(QPoint(225, 230));
    EXPECT_GT(above.moves, 0);
    EXPECT_EQ(below.moves, 0);
}

TEST(X11Window, ARingShapedWindowIsHollow) {
    Spot below(QRect(400, 100, 200, 200));
    show(below);
    Spot ring(QRect(400, 100, 200, 200));
    ring.setShape(QRegion(0, 0, 200, 200) - QRegion(20, 20, 160, 160));
    show(ring);
    pointTo(QPoint(10, 10));

    pointTo(QPoint(500, 200)); // the hole
    pointTo(QPoint(505, 210));
    EXPECT_EQ(ring.moves, 0);
    EXPECT_GT(below.moves, 0);

    pointTo(QPoint(405, 105)); // the ring
    pointTo(QPoint(406, 107));
    EXPECT_GT(ring.moves, 0);
}

TEST(X11Window, DragByClientMovesTheWindowWithoutAWindowManager) {
    // The bare test display has no window manager, so the system move is refused and the window
    // follows the pointer itself.
    Spot window(QRect(100, 400, 120, 80));
    window.setDragByClient(true);
    show(window);
    QWindow* handle = window.windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(handle, QPoint(50, 60));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::qWait(150);
    EXPECT_EQ(window.pos(), QPoint(130, 440));
}

xcb_connection_t* x11Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t atomNamed(const char* name) {
    xcb_connection_t* connection = x11Connection();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The 32-bit values of a property of `window` (none when it is not set).
std::vector<uint32_t> property(const Window& window, xcb_atom_t name) {
    xcb_connection_t* connection = x11Connection();
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, uint32_t(window.winId()), name,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr);
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool holds(const std::vector<uint32_t>& values, const char* atom) {
    return std::find(values.begin(), values.end(), atomNamed(atom)) != values.end();
}

TEST(X11Window, ATopmostToolWindowBelongsToNoOtherWindowEachTimeItIsShown) {
    // Qt makes a tool window transient for its hidden client leader, and a window manager may
    // then minimise it as it comes back; it stays a utility window off the task bar and pager. A
    // window manager clears the state as it withdraws a window: that is done by hand here, where
    // none runs.
    Spot main(QRect(100, 100, 80, 60));
    show(main);
    Spot tool(QRect(300, 100, 80, 60));
    tool.makeTopmostToolWindow();
    for (int shown = 1; shown <= 2; ++shown) {
        SCOPED_TRACE(shown);
        show(tool);
        EXPECT_TRUE(property(tool, XCB_ATOM_WM_TRANSIENT_FOR).empty());
        const auto types = property(tool, atomNamed("_NET_WM_WINDOW_TYPE"));
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.front(), atomNamed("_NET_WM_WINDOW_TYPE_UTILITY"));
        const auto state = property(tool, atomNamed("_NET_WM_STATE"));
        EXPECT_TRUE(holds(state, "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_TRUE(holds(state, "_NET_WM_STATE_SKIP_PAGER"));
        EXPECT_TRUE(holds(state, "_NET_WM_STATE_ABOVE"));
        tool.hide();
        xcb_delete_property(x11Connection(), uint32_t(tool.winId()), atomNamed("_NET_WM_STATE"));
        xcb_flush(x11Connection());
    }
    EXPECT_FALSE(tool.testAttribute(Qt::WA_QuitOnClose));
}

} // namespace
} // namespace vp
