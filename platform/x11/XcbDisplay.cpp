/*
 * Keeps one xcb connection and its first screen's root window, reusing both until the name changes
 * or the connection fails.
 */
#include "platform/x11/XcbDisplay.h"

namespace vp {

void XcbDisplay::close() {
    if (connection)
        xcb_disconnect(connection);
    connection = nullptr;
}

bool XcbDisplay::open(const std::string& name) {
    if (connection && name == display && !xcb_connection_has_error(connection))
        return true;
    close();
    display = name;
    connection = xcb_connect(name.empty() ? nullptr : name.c_str(), nullptr);
    // xcb_connect never returns null: even a failed connection has to go through xcb_disconnect,
    // which close() does.
    if (xcb_connection_has_error(connection)) {
        close();
        return false;
    }
    root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return true;
}

} // namespace vp
