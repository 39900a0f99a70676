/*
 * Follows the root window's _NET_SUPPORTING_WM_CHECK property to a second window, reads that
 * window's _NET_WM_NAME and compares it with one exact name. A step that yields nothing makes the
 * answer false. Atoms are looked up without being created, and each lookup waits for the server's
 * reply.
 */
#include "platform/x11/WindowManagerPlacement.h"

#include "platform/x11/XcbDisplay.h"

#include <cstring>
#include <string>

namespace vp {

namespace {

// The property's bytes, empty when it is missing.
std::string propertyText(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type) {
    // As a requested type, XCB_ATOM_NONE (0) would match any type.
    if (property == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
        return {};
    // The length counts 4-byte units, so at most 256 bytes come back.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr));
    if (!reply)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return {data, size_t(xcb_get_property_value_length(reply.get()))};
}

} // namespace

bool WindowManagerIgnoresPlacement(xcb_connection_t* connection) {
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr)
        return false;
    // The window manager names itself on the window that the root's property points at.
    const std::string check =
        propertyText(connection, screen->root,
                     InternAtom(connection, "_NET_SUPPORTING_WM_CHECK", true), XCB_ATOM_WINDOW);
    // A window id takes 4 bytes; a missing or differently typed property gives none.
    if (check.size() != 4)
        return false;
    xcb_window_t wm = 0;
    std::memcpy(&wm, check.data(), sizeof wm);
    const std::string name =
        propertyText(connection, wm, InternAtom(connection, "_NET_WM_NAME", true),
                     InternAtom(connection, "UTF8_STRING", true));
    return name == "wlroots wm";
}

} // namespace vp
