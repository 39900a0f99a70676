/*
 * Asks the X server for the pointer's place in one blocking round trip, over a connection that
 * stays the caller's.
 */
#include "platform/x11/PointerQuery.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace vp {

bool QueryPointerPosition(xcb_connection_t* connection, int32_t& x, int32_t& y) {
    if (!connection || xcb_connection_has_error(connection)) {
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply) {
        return false;
    }
    // The coordinates are written even when the pointer is on another screen; without a usable
    // connection or a reply they stay untouched.
    const bool onScreen = reply->same_screen != 0;
    x = reply->root_x;
    y = reply->root_y;
    std::free(reply);
    return onScreen;
}

} // namespace vp
