// Drives windows in tests: installs a manual process clock for its life, moves a synthetic pointer
// (moves, presses, releases, wheel turns and leaving at given points) through Qt's own event
// delivery, and reads back what a window paints. Needs the offscreen QApplication of the GUI test
// main; one per test, user-interface thread.
#pragma once

#include "platform/fake/ManualClock.h"

#include <QColor>
#include <QImage>
#include <QPoint>

class QWidget;

namespace vp::testing {

class WindowHarness {
public:
    WindowHarness();
    ~WindowHarness();
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    ManualClock& clock() { return m_clock.clock(); }
    // Advances the manual clock (firing due timers), then delivers queued events.
    void advance(uint64_t ms);

    // Shows a top-level window and waits until the platform has exposed it.
    static bool showAndExpose(QWidget* window);

    // Pointer actions at `point` in the coordinates of `widget`. A move puts the pointer there, so
    // Qt sends enter and leave events as the pointer crosses widgets and windows; presses and
    // releases happen where the pointer is moved to first.
    void move(QWidget* widget, QPoint point);
    void moveTo(QPoint global);
    void press(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton);
    void release(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton);
    void click(QWidget* widget, QPoint point, Qt::MouseButton button = Qt::LeftButton);
    // One wheel turn of `angleDelta` eighths of a degree (120 is one notch) over the widget under
    // the point; an ignored turn goes up to the parents.
    void wheel(QWidget* widget, QPoint point, int angleDelta);
    // Moves the pointer off every window.
    void leave();

    // Delivers queued events (posted commands and messages, window system events).
    static void processEvents();
    // What the widget paints, rendered now, as 32-bit pixels of the widget's size.
    static QImage grab(QWidget* widget);
    static QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

private:
    ScopedManualClock m_clock;
};

} // namespace vp::testing
