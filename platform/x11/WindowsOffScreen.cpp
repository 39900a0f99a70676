#include "platform/x11/WindowsOffScreen.h"

#include "platform/x11/XcbDisplay.h"

#include <optional>

namespace vp {

namespace {

template <typename T> using Reply = XcbReply<T>;

// The child of the root window that holds `window` (the window itself when the window manager
// has not framed it); nothing when the window is gone.
std::optional<xcb_window_t> topLevelOf(xcb_connection_t* c, xcb_window_t window) {
    for (int depth = 0; depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return window;
}

} // namespace

bool WindowsOffScreen(const std::vector<uint32_t>& windows, const std::string& display) {
    static XcbDisplay x;
    if (!x.open(display))
        return false;
    xcb_connection_t* c = x.connection;
    for (const uint32_t window : windows) {
        const std::optional<xcb_window_t> top = topLevelOf(c, window);
        if (!top)
            continue; // destroyed: gone from the screen
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *top), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return false;
    }
    return true;
}

} // namespace vp
