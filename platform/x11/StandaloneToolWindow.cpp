/*
 * Adjusts the window properties that a window manager reads when a tool window appears. One
 * function removes the transient hint while the server is grabbed around the mapping; the other
 * merges the two skip states into the window's state list, and has to run before the mapping.
 */
#include "platform/x11/StandaloneToolWindow.h"

#include "platform/x11/XcbDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vp {

bool MapWithoutTransientHint(xcb_connection_t* connection, uint32_t window,
                             const std::function<void()>& map) {
    // The window must still be shown when the connection is of no use, so `map` runs on this path
    // too.
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        map();
        return false;
    }
    xcb_grab_server(connection);
    map();
    xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
    xcb_ungrab_server(connection);
    // Flushing matters: an ungrab left in the buffer would keep every other client waiting.
    return xcb_flush(connection) > 0;
}

bool KeepOffTaskbar(xcb_connection_t* connection, uint32_t window) {
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
        return false;
    const xcb_atom_t state = InternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t skips[] = {InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                InternAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE || skips[0] == XCB_ATOM_NONE || skips[1] == XCB_ATOM_NONE)
        return false;

    // Qt writes its own entries (above, modal) into this property as it maps the window, keeping
    // the ones it finds: ours are merged the same way.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    // No reply, or a property of another type, leaves the list empty, and just our two entries are
    // written.
    if (reply != nullptr) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    // Entries already present are not added twice, so repeated calls leave the list unchanged.
    for (xcb_atom_t skip : skips) {
        if (std::find(atoms.begin(), atoms.end(), skip) == atoms.end())
            atoms.push_back(skip);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
    return xcb_flush(connection) > 0;
}

} // namespace vp
