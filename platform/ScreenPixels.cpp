/*
 * Converts between Qt's logical coordinates and the device pixels of the X server. Each conversion
 * first picks the screen that holds the point, then scales the distance from that screen's origin,
 * which is the same in both systems, by the screen's pixel ratio.
 */
#include "platform/ScreenPixels.h"

#include "platform/x11/PointerQuery.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <cmath>

namespace vp {

namespace {

struct ScreenMap {
    QPoint origin; // the same in both coordinate systems
    QSize logicalSize;
    double ratio = 1;

    QRect deviceRect() const {
        return {origin, QSize(static_cast<int>(std::lround(logicalSize.width() * ratio)),
                              static_cast<int>(std::lround(logicalSize.height() * ratio)))};
    }
};

// Without a screen the map has origin 0 and ratio 1, so conversions return their input and never
// divide by zero.
ScreenMap mapOf(const QScreen* screen) {
    if (!screen) {
        return {};
    }
    return {screen->geometry().topLeft(), screen->geometry().size(), screen->devicePixelRatio()};
}

// A point in a gap between screens is converted with the primary screen's ratio.
ScreenMap screenOfLogical(QPoint logical) {
    const QScreen* screen = QGuiApplication::screenAt(logical);
    return mapOf(screen ? screen : QGuiApplication::primaryScreen());
}

// screenAt() takes logical points only, so the device rectangles are searched; where they overlap,
// the first match wins.
ScreenMap screenOfDevice(Point device) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const ScreenMap map = mapOf(screen);
        if (map.deviceRect().contains(device.x, device.y)) {
            return map;
        }
    }
    return mapOf(QGuiApplication::primaryScreen());
}

// With origin 1920 and factor 1.5, the value 2020 becomes 1920 + 150 = 2070.
int scaled(int value, int origin, double factor) {
    return origin + static_cast<int>(std::lround((value - origin) * factor));
}

} // namespace

Point DevicePixelsOf(QPoint logical) {
    const ScreenMap map = screenOfLogical(logical);
    return {scaled(logical.x(), map.origin.x(), map.ratio),
            scaled(logical.y(), map.origin.y(), map.ratio)};
}

// At ratios above 1, scaling whole logical pixels skips device pixels, so the X server is asked
// for the exact one. Without X11, or when the query fails, the scaled value stands.
Point DevicePixelsOfPointer(QPointF logical) {
    const ScreenMap map = screenOfLogical(logical.toPoint());
    const Point rounded{
        map.origin.x() + static_cast<int>(std::lround((logical.x() - map.origin.x()) * map.ratio)),
        map.origin.y() + static_cast<int>(std::lround((logical.y() - map.origin.y()) * map.ratio))};
    if (map.ratio == 1) {
        return rounded;
    }
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    int32_t x = 0, y = 0;
    if (!x11 || !QueryPointerPosition(x11->connection(), x, y)) {
        return rounded;
    }
    // The pointer may have moved on since the event: its place counts only while rounding it to
    // whole logical pixels gives the event's (half a logical pixel each way).
    const double slack = map.ratio / 2 + 1e-6;
    // At ratio 2 and origin 0, logical 100 scales to 200 with a slack of 1: a server position of
    // 201 is taken, 203 is refused.
    if (std::abs(x - (logical.x() - map.origin.x()) * map.ratio - map.origin.x()) <= slack &&
        std::abs(y - (logical.y() - map.origin.y()) * map.ratio - map.origin.y()) <= slack) {
        return {x, y};
    }
    return rounded;
}

// At ratio 1.5 and origin 0, logical columns 1 to 2 and 2 to 3 become 2 to 3 and 3 to 5: widths
// differ, but no gap opens. The top-left corner's screen decides for the whole rectangle, even one
// that reaches onto another screen.
Rect DevicePixelsOf(const QRect& logical) {
    const ScreenMap map = screenOfLogical(logical.topLeft());
    // Edges are mapped, not the size, so that adjacent rectangles stay adjacent.
    return {scaled(logical.left(), map.origin.x(), map.ratio),
            scaled(logical.top(), map.origin.y(), map.ratio),
            scaled(logical.left() + logical.width(), map.origin.x(), map.ratio),
            scaled(logical.top() + logical.height(), map.origin.y(), map.ratio)};
}

QPoint LogicalOf(Point device) {
    const ScreenMap map = screenOfDevice(device);
    return {scaled(device.x, map.origin.x(), 1 / map.ratio),
            scaled(device.y, map.origin.y(), 1 / map.ratio)};
}

// Edges are rounded separately here too, so a small rectangle can become empty: at ratio 2, device
// columns 1 to 2 both give logical 1.
QRect LogicalOf(const Rect& device) {
    const ScreenMap map = screenOfDevice({device.left, device.top});
    const QPoint topLeft(scaled(device.left, map.origin.x(), 1 / map.ratio),
                         scaled(device.top, map.origin.y(), 1 / map.ratio));
    const QPoint end(scaled(device.right, map.origin.x(), 1 / map.ratio),
                     scaled(device.bottom, map.origin.y(), 1 / map.ratio));
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

// Empty when there is no primary screen.
Rect PrimaryScreenPixels() {
    const QRect r = mapOf(QGuiApplication::primaryScreen()).deviceRect();
    return Rect::fromSize(r.x(), r.y(), r.width(), r.height());
}

std::vector<Rect> EveryScreenPixels() {
    std::vector<Rect> screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect r = mapOf(screen).deviceRect();
        screens.push_back(Rect::fromSize(r.x(), r.y(), r.width(), r.height()));
    }
    return screens;
}

double PrimaryScreenPixelRatio() {
    return mapOf(QGuiApplication::primaryScreen()).ratio;
}

} // namespace vp
