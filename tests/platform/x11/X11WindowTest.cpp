#include "platform/Window.h"

#include <QCursor>
#include <QMouseEvent>
#include <QRegion>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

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

} // namespace
} // namespace vp
