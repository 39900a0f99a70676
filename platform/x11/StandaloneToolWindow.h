// Our tool windows (the panel, the frame, the toolbar) belong to no other window of the program.
// Qt marks a parentless tool window transient for its hidden client-leader window, which makes it
// a dialog of every other window of the program, and KWin then minimises it at once when it is
// shown again while none of them is. Called by platform/Window.cpp as a tool window is shown; any
// thread.
#pragma once

#include <cstdint>
#include <functional>

struct xcb_connection_t;

namespace vp {

// Runs `map` (Qt's show, which writes WM_TRANSIENT_FOR and maps the window) while holding the X
// server, and takes the hint away again before the window manager, whose requests wait until
// the server is let go, can read it. False when the connection is unusable (`map` is run all the
// same).
bool MapWithoutTransientHint(xcb_connection_t* connection, uint32_t window,
                             const std::function<void()>& map);

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to the state of the unmapped
// `window` (a mapped window's state belongs to the window manager), which a window that is
// nobody's dialog needs to stay off task bars; false when the requests could not be made.
bool KeepOffTaskbar(xcb_connection_t* connection, uint32_t window);

} // namespace vp
