/*
 * Relates points and rectangles to a desk made of several monitor rectangles, using plain integer
 * arithmetic and no state. Two helpers carry most of it: overlap area decides which monitor owns a
 * rectangle, and squared distance decides which is nearest a point. The rectangle lookup falls
 * back to the point lookup when nothing overlaps. An empty monitor list is answered before any
 * element is read.
 */
#include "recording/MonitorGeometry.h"

#include <algorithm>
#include <cstdint>

namespace vp {

namespace {

// Rectangles that don't meet give left beyond right or top beyond bottom, so callers must test
// isEmpty() before using the size.
Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

int64_t area(const Rect& r) {
    return r.isEmpty() ? 0 : int64_t(r.width()) * r.height();
}

// The squared distance from `p` to the nearest pixel of `r`.
int64_t distanceSquared(const Rect& r, Point p) {
    // Right and bottom are exclusive, so the last pixel is right - 1: for a monitor from 0 to
    // 1920, x = 1925 is 6 away and x = 1919 is 0.
    const int64_t dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - (r.right - 1) : 0;
    const int64_t dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - (r.bottom - 1) : 0;
    return dx * dx + dy * dy;
}

} // namespace

std::optional<size_t> MonitorAt(const std::vector<Rect>& monitors, Point p) {
    std::optional<size_t> best;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t d = distanceSquared(monitors[i], p);
        if (!best || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

std::optional<size_t> MonitorOf(const std::vector<Rect>& monitors, const Rect& r) {
    std::optional<size_t> best;
    int64_t bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t a = area(intersection(monitors[i], r));
        // Starting from 0 with a strict comparison means a monitor that r doesn't touch can never
        // win, which leaves best empty for the fallback.
        if (a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    if (best)
        return best;
    return MonitorAt(monitors, {r.left + r.width() / 2, r.top + r.height() / 2});
}

Rect MonitorsBounds(const std::vector<Rect>& monitors) {
    if (monitors.empty())
        return {};
    // Starts from a real monitor, since an empty rectangle at 0,0 would pull the origin into the
    // bounds.
    Rect bounds = monitors.front();
    for (const Rect& m : monitors)
        bounds = {std::min(bounds.left, m.left), std::min(bounds.top, m.top),
                  std::max(bounds.right, m.right), std::max(bounds.bottom, m.bottom)};
    return bounds;
}

Rect ClampedToMonitors(const std::vector<Rect>& monitors, const Rect& r) {
    if (monitors.empty())
        return r;
    return intersection(MonitorsBounds(monitors), r);
}

bool OnAnyMonitor(const std::vector<Rect>& monitors, Point p) {
    return std::any_of(monitors.begin(), monitors.end(),
                       [&](const Rect& m) { return m.contains(p); });
}

Point PanelPositionOn(const Rect& monitor, int rightOffset, int top) {
    return {monitor.right - rightOffset, monitor.top + top};
}

} // namespace vp
