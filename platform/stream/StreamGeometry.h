// Where one monitor's screen-cast stream sits on the desktop, and how desktop rectangles map to
// its pixels. The portal gives the monitor's place and size in the compositor's logical units;
// the stream's pictures are in device pixels, so at scale 1.5 or 2 the two differ. Values; any
// thread.
#pragma once

#include "platform/Geometry.h"

namespace vp {

struct StreamPlacement {
    Rect logical;       // the monitor on the desktop (position and size from the portal)
    int pixelWidth = 0; // the upright picture the stream gives
    int pixelHeight = 0;
};

// The stream pixels that cover `desktop` (logical), widened outward to whole pixels so nothing
// inside is lost, and clamped to the stream: one session records one monitor. Empty when the
// rectangle misses the monitor or the placement is unknown.
Rect DesktopToStreamPixels(const Rect& desktop, const StreamPlacement& placement);

} // namespace vp
