// The desktop as the windows see it: the primary screen's rectangle, every monitor's, and the
// pointer position, in logical coordinates.
// User-interface thread.
#pragma once

#include "platform/Geometry.h"

#include <vector>

namespace vp {

Rect desktopRect();
// Every monitor, the primary first; none on a platform without screens.
std::vector<Rect> everyScreenRect();
Point cursorPos();

} // namespace vp
