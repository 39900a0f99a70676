/*
 * Drives windows through queued commands, pointer events, painting, flags and title, and checks
 * what comes of each. Probe counts the events it gets and can take a press or wheel step or pass
 * it on; in Qt an event a child ignores is offered to its parent, which the wheel test relies on.
 * The fixture's harness injects the pointer events and runs the event loop, and the pointer tests
 * show and expose the window first.
 */
#include "platform/Window.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vp {
namespace {

using testing::WindowHarness;

// Records what reaches it.
class Probe : public Window {
public:
    using Window::Window;
    std::vector<int> commands;
    int presses = 0, enters = 0, leaves = 0, wheelDelta = 0;
    bool takeWheel = true;
    bool takePress = false;

    void onCommand(int id) override { commands.push_back(id); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Counted before the choice, so a press that is passed on counts here too. A taken press
        // goes neither to the base class nor to the parent, which is how the child in the drag
        // test keeps the window still.
        ++presses;
        if (takePress) {
            event->accept();
            return;
        }
        Window::mousePressEvent(event);
    }
    void enterEvent(QEnterEvent*) override { ++enters; }
    void leaveEvent(QEvent*) override { ++leaves; }
    void wheelEvent(QWheelEvent* event) override {
        // Summed even when the step is then ignored, so one step of -120 can show in both child
        // and parent.
        wheelDelta += event->angleDelta().y();
        event->setAccepted(takeWheel);
    }
};

struct WindowFixture : ::testing::Test {
    WindowHarness harness;
};

TEST_F(WindowFixture, CommandsAreQueued) {
    Probe window;
    window.postCommand(1006);
    EXPECT_TRUE(window.commands.empty());
    harness.processEvents();
    EXPECT_EQ(window.commands, std::vector<int>{1006});

    // A command posted to a window destroyed before delivery is dropped.
    auto* doomed = new Probe;
    doomed->postCommand(1125);
    delete doomed;
    harness.processEvents();
}

TEST_F(WindowFixture, DragByAFreeSpotMovesTheWindowButNotByAChildThatTakesThePress) {
    Probe window(nullptr, Qt::FramelessWindowHint);
    window.setDragByClient(true);
    window.setGeometry(100, 100, 200, 150);
    Probe child(&window);
    child.setGeometry(0, 0, 50, 50);

    child.takePress = true;
    ASSERT_TRUE(WindowHarness::showAndExpose(&window));

    // Offscreen there is no window manager: the window follows the pointer by itself, keeping the
    // pressed spot under it.
    harness.press(&window, QPoint(120, 80));
    harness.moveTo(QPoint(250, 200));
    // The press at (120, 80) in a window at (100, 100) is (220, 180) on the screen. Moving to
    // (250, 200) is a shift of (30, 20), so the window lands at (130, 120).
    EXPECT_EQ(window.pos(), QPoint(130, 120));
    harness.moveTo(QPoint(260, 190));
    harness.release(&window, QPoint(120, 80));
    EXPECT_EQ(window.pos(), QPoint(140, 110));
    EXPECT_EQ(window.presses, 1);

    harness.press(&child, QPoint(10, 10));
    harness.moveTo(QPoint(400, 300));
    harness.release(&child, child.mapFromGlobal(QPoint(400, 300)));
    // The pointer went far, yet the position is still the one the first drag left.
    EXPECT_EQ(window.pos(), QPoint(140, 110));
    EXPECT_EQ(child.presses, 1);
    EXPECT_EQ(window.presses, 1);
}

TEST_F(WindowFixture, AMouseTransparentChildLetsThePointerThrough) {
    Probe window;
    window.setGeometry(100, 100, 200, 150);
    Probe child(&window);
    child.setGeometry(0, 0, 100, 100);
    child.setMouseTransparent(true);
    ASSERT_TRUE(WindowHarness::showAndExpose(&window));
    harness.click(&window, QPoint(20, 20));
    EXPECT_EQ(child.presses, 0);
    EXPECT_EQ(window.presses, 1);
    child.setMouseTransparent(false);
    harness.click(&window, QPoint(20, 20));
    // The child does not take the press (takePress is false), so the parent may see it as well;
    // for that reason only the child's count is compared.
    EXPECT_EQ(child.presses, 1);
}

TEST_F(WindowFixture, HarnessDeliversEnterLeaveAndWheelThroughQt) {
    Probe window;
    window.setGeometry(100, 100, 200, 150);
    Probe child(&window);
    child.setGeometry(10, 10, 50, 50);
    child.takeWheel = false;
    ASSERT_TRUE(WindowHarness::showAndExpose(&window));

    harness.move(&window, QPoint(20, 20));
    EXPECT_EQ(child.enters, 1);
    harness.move(&window, QPoint(100, 100)); // off the child, still inside the window
    EXPECT_EQ(child.leaves, 1);
    harness.move(&window, QPoint(20, 20));
    harness.leave(); // off every window
    EXPECT_EQ(child.leaves, 2);
    EXPECT_GE(window.leaves, 1);

    harness.wheel(&window, QPoint(20, 20), -120); // the child ignores it: it goes to the parent
    EXPECT_EQ(child.wheelDelta, -120);
    EXPECT_EQ(window.wheelDelta, -120);
}

TEST_F(WindowFixture, EraseColourFillsTheClientArea) {
    Probe window;
    window.resize(40, 30);
    window.setEraseColour(kDarkBackground);
    const QImage image = WindowHarness::grab(&window);
    ASSERT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(WindowHarness::pixel(image, 0, 0), 0x272727u);
    // The last pixel of a 40 x 30 image, so the fill has to reach the far corner.
    EXPECT_EQ(WindowHarness::pixel(image, 39, 29), 0x272727u);
}

TEST_F(WindowFixture, TopmostToolWindowFlags) {
    // The offscreen platform activates every window it shows, so only the request is checked.
    Probe tool;
    tool.makeTopmostToolWindow();
    EXPECT_TRUE(tool.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(tool.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The window type is a value spread over bits that several types share, not a flag of its own,
    // so it is compared whole.
    EXPECT_EQ(tool.windowType(), Qt::Tool);
    EXPECT_TRUE(tool.testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(WindowFixture, WindowTextIsTheTitle) {
    Probe window;
    window.setText("录像 V0.1");
    EXPECT_EQ(window.text(), "录像 V0.1");
}

} // namespace
} // namespace vp
