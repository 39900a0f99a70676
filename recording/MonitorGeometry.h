// Which monitor of a desk of several a point or a rectangle belongs to, the extent of them all,
// and where the recorder panel goes on one. The windows pass their screens' rectangles in (X
// pixels or logical ones, the same kind throughout); the answers are indexes into that list.
// Plain values; any thread.
#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace vp {

// The monitor that holds `p`, or the nearest one when it lies in a gap between them or beyond
// every edge (a pointer is never far off); nullopt when there are no monitors.
std::optional<size_t> MonitorAt(const std::vector<Rect>& monitors, Point p);

// The monitor that holds the largest part of `r` (the first of equals), or the one nearest its
// middle when it lies on none; nullopt when there are no monitors.
std::optional<size_t> MonitorOf(const std::vector<Rect>& monitors, const Rect& r);

// The rectangle around every monitor: the X screen the root window spans. Empty without monitors.
Rect MonitorsBounds(const std::vector<Rect>& monitors);

// `r` cut to the rectangle around every monitor, so that it never reaches past the screen's
// pixels; unchanged when there are no monitors to cut to.
Rect ClampedToMonitors(const std::vector<Rect>& monitors, const Rect& r);

// Whether `p` lies on a monitor, not in a gap between them or beyond them.
bool OnAnyMonitor(const std::vector<Rect>& monitors, Point p);

// The recorder panel's top-left on `monitor`: `rightOffset` pixels in from its right edge and
// `top` below its top.
Point PanelPositionOn(const Rect& monitor, int rightOffset, int top);

} // namespace vp
