// A compositing window manager (mutter, KWin) draws a soft shadow around an opaque window without
// a frame, inside the hole of a shaped window too. The red frame's shadow would darken the edge
// of the recorded picture, so the frame says it draws its own edges (_GTK_FRAME_EXTENTS, all
// zero), which these window managers take as "no shadow". Any thread.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace vp {

// Sets the property on `window`; false when the request could not be sent.
bool DeclineWindowShadow(xcb_connection_t* connection, uint32_t window);

} // namespace vp
