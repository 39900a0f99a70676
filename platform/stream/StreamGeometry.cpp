/*
 * Turns a desktop rectangle into pixels of one monitor's stream: it is moved to the monitor's
 * corner, scaled on each axis by pixels per logical unit, rounded outward and clamped.
 */
#include "platform/stream/StreamGeometry.h"

#include <algorithm>
#include <cmath>

namespace vp {

Rect DesktopToStreamPixels(const Rect& desktop, const StreamPlacement& placement) {
    const Rect& monitor = placement.logical;
    // Checked first, since the scales below divide by the monitor's size.
    if (monitor.isEmpty() || placement.pixelWidth <= 0 || placement.pixelHeight <= 0 ||
        desktop.isEmpty())
        return {};
    const double sx = double(placement.pixelWidth) / monitor.width();
    const double sy = double(placement.pixelHeight) / monitor.height();
    // Products such as 7 * 1.5 are exact; a tiny margin keeps 10.000000001 from widening.
    constexpr double kSlack = 1e-9;
    auto down = [](double v) { return int(std::floor(v + kSlack)); };
    auto up = [](double v) { return int(std::ceil(v - kSlack)); };
    // With the monitor's left at 1920 and a scale of 1.5, edges 1927 and 1937 give 10.5 and 25.5,
    // widened to 10 and 26.
    const Rect pixels{
        down((desktop.left - monitor.left) * sx), down((desktop.top - monitor.top) * sy),
        up((desktop.right - monitor.left) * sx), up((desktop.bottom - monitor.top) * sy)};
    const Rect clamped{std::max(pixels.left, 0), std::max(pixels.top, 0),
                       std::min(pixels.right, placement.pixelWidth),
                       std::min(pixels.bottom, placement.pixelHeight)};
    return clamped.isEmpty() ? Rect{} : clamped;
}

} // namespace vp
