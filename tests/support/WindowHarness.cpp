/*
 * Turns actions at widget coordinates into cursor moves and button events on the native top-level
 * window, so that Qt itself finds the child that receives them. Each action moves the cursor first
 * and drains the event queue last, so its effects are in place when the call returns. Wheel turns
 * differ: their events are built here and handed up the parent chain.
 */
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace vp::testing {

namespace {

// Far outside any window the tests show.
const QPoint kNowhere(-10000, -10000);

QWindow* topLevelHandle(QWidget* widget) {
    QWidget* top = widget->window();
    // A widget has no window handle until its native window exists; winId() forces its creation.
    if (!top->windowHandle()) {
        top->winId();
    }
    return top->windowHandle();
}

QPoint inTopLevel(QWidget* widget, QPoint point) {
    return widget->mapTo(widget->window(), point);
}

} // namespace

WindowHarness::WindowHarness() {
    QCursor::setPos(kNowhere);
    processEvents();
}

WindowHarness::~WindowHarness() {
    // Leave no button held and no pointer over a window for the next test.
    QCursor::setPos(kNowhere);
    processEvents();
}

void WindowHarness::advance(uint64_t ms) {
    // The clock goes first, so that whatever the due timers post is delivered in the same call.
    clock().advance(ms);
    processEvents();
}

bool WindowHarness::showAndExpose(QWidget* window) {
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

void WindowHarness::move(QWidget* widget, QPoint point) {
    QCursor::setPos(widget->mapToGlobal(point));
    processEvents();
}

void WindowHarness::moveTo(QPoint global) {
    QCursor::setPos(global);
    processEvents();
}

void WindowHarness::press(QWidget* widget, QPoint point, Qt::MouseButton button) {
    move(widget, point);
    // The event goes to the window, not the widget, so the point has to be in top-level
    // coordinates.
    QTest::mousePress(topLevelHandle(widget), button, Qt::NoModifier, inTopLevel(widget, point));
    processEvents();
}

void WindowHarness::release(QWidget* widget, QPoint point, Qt::MouseButton button) {
    move(widget, point);
    QTest::mouseRelease(topLevelHandle(widget), button, Qt::NoModifier, inTopLevel(widget, point));
    processEvents();
}

void WindowHarness::click(QWidget* widget, QPoint point, Qt::MouseButton button) {
    press(widget, point, button);
    release(widget, point, button);
}

void WindowHarness::wheel(QWidget* widget, QPoint point, int angleDelta) {
    move(widget, point);
    QWidget* top = widget->window();
    const QPoint topPoint = inTopLevel(widget, point);
    QWidget* target = top->childAt(topPoint);
    if (!target) {
        target = top;
    }
    const QPoint global = widget->mapToGlobal(point);
    // Each widget gets a fresh event with the point in its own coordinates; the walk ends at the
    // first that accepts it or at the window.
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        QWheelEvent event(QPointF(w->mapFromGlobal(global)), QPointF(global), QPoint(),
                          QPoint(0, angleDelta), QApplication::mouseButtons(), Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &event);
        if (event.isAccepted()) {
            break;
        }
    }
    processEvents();
}

void WindowHarness::leave() {
    QCursor::setPos(kNowhere);
    processEvents();
}

void WindowHarness::processEvents() {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    // Handlers run by processEvents() may have posted more.
    QApplication::sendPostedEvents();
}

QImage WindowHarness::grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace vp::testing
