// The desktop as the windows see it: the primary screen's rectangle and the pointer position.
// User-interface thread.
#pragma once

#include "platform/Geometry.h"

namespace vp {

Rect desktopRect();
Point cursorPos();

} // namespace vp
