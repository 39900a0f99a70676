// Where the X pointer is, asked of the server: its position on the root window in X pixels, exact
// where the toolkit's pointer events are rounded. Any thread that owns the connection it is given.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace vp {

// False when the connection is null or broken or the pointer is on another screen.
bool QueryPointerPosition(xcb_connection_t* connection, int32_t& x, int32_t& y);

} // namespace vp
