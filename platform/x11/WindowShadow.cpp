/*
 * Marks a window as having no frame extents of its own by writing four zeros into a property, over
 * a connection the caller keeps.
 */
#include "platform/x11/WindowShadow.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vp {

bool DeclineWindowShadow(xcb_connection_t* connection, uint32_t window) {
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
        return false;
    constexpr const char* kName = "_GTK_FRAME_EXTENTS";
    // The 0 has the server create the atom if no client has used the name yet.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(kName)), kName), nullptr);
    if (reply == nullptr)
        return false;
    const xcb_atom_t extents = reply->atom;
    std::free(reply);
    const uint32_t none[4] = {0, 0, 0, 0}; // left, right, top, bottom
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32,
                        4, none);
    // Success means only that the request was sent; an error such as an unknown window would
    // arrive later as an event.
    return xcb_flush(connection) > 0;
}

} // namespace vp
