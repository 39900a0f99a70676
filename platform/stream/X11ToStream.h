// The red frame under XWayland is placed in X pixels, while a Wayland recording is made of the
// shared monitor's stream pixels. The X screens say where each monitor lies in X pixels; the one
// that is the shared monitor maps the frame's rectangle onto the stream. Desktops differ in the
// X pixels they give XWayland: the compositor's logical units (GNOME by default, and every
// desktop at scale 1) or device pixels (KDE when X11 programs scale themselves). Values; any
// thread.
#pragma once

#include "platform/Geometry.h"
#include "platform/stream/StreamGeometry.h"

#include <vector>

namespace vp {

struct StreamRegion {
    enum class How {
        Mapped,       // the rectangle's own pixels
        WholeMonitor, // which X screen is the shared monitor is unclear: the whole stream
        OtherMonitor, // the rectangle is not on the shared monitor
    };
    How how = How::Mapped;
    Rect pixels; // in the stream's upright picture; the whole picture unless Mapped
};

// `x11Region` and `x11Screens` in X pixels; `stream` the shared monitor as the portal reports it.
// An empty region is the whole monitor. The X screen of the monitor is the one that equals its
// logical rectangle, or the one of the stream's pixel size at its scaled place; a desktop of one
// screen has only that one. At a fractional scale the rectangle's edges fall inside stream
// pixels: only the pixels wholly inside are kept, so the frame's red never reaches the picture.
// The part of a rectangle that crosses onto another monitor is left out.
StreamRegion X11ToStreamPixels(const Rect& x11Region, const std::vector<Rect>& x11Screens,
                               const StreamPlacement& stream);

} // namespace vp
