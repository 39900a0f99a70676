/*
 * Interns the property's atom, creating it if needed, then replaces the window's value with four
 * 32-bit zeros.
 */
#include "platform/x11/WindowShadow.h"

#include "platform/x11/XcbDisplay.h"

namespace vp {

bool DeclineWindowShadow(xcb_connection_t* connection, uint32_t window) {
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
        return false;
    constexpr const char* kName = "_GTK_FRAME_EXTENTS";
    const xcb_atom_t extents = InternAtom(connection, kName);
    if (extents == XCB_ATOM_NONE)
        return false;
    const uint32_t none[4] = {0, 0, 0, 0}; // left, right, top, bottom
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, extents, XCB_ATOM_CARDINAL, 32,
                        4, none);
    // The change has no reply to wait for: true means sent, not accepted by the server.
    return xcb_flush(connection) > 0;
}

} // namespace vp
