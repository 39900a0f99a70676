// Whether the X window manager places our managed windows itself, wherever they asked to be: the
// X window manager of a wlroots compositor (sway's, under XWayland) centres every floating window
// and answers a move request by centring it again. The frame, the toolbar and the panel, which
// must stand where the program puts them, then bypass the window manager. Any thread.
#pragma once

struct xcb_connection_t;

namespace vp {

// Asks the window manager's check window for its name; false without a window manager.
bool WindowManagerIgnoresPlacement(xcb_connection_t* connection);

} // namespace vp
