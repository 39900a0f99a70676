/*
 * Asks the X server for the active window and decides in stages whether it fills a monitor. A
 * window of our own process is ruled out first, then the full-screen state settles the matter at
 * once, and only without it is the outer frame compared with the monitors. Every stage reads
 * through one connection kept between calls, and a missing property or a vanished window leads
 * towards "no".
 */
#include "platform/x11/ActiveWindow.h"

#include "platform/x11/XcbDisplay.h"

#include <cstring>
#include <vector>

namespace vp {

namespace {

template <typename T> using Reply = XcbReply<T>;

// The display with the questions asked of it here.
struct Connection : XcbDisplay {
    xcb_atom_t atom(const char* name) { return InternAtom(connection, name, true); }

    // The 32-bit values of a property, empty when it is missing.
    std::vector<uint32_t> values(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        // An atom the server does not know comes in as XCB_ATOM_NONE, so callers need not check
        // it.
        if (property == XCB_ATOM_NONE) {
            return {};
        }
        // The length counts 32-bit units: at most 64 values are read.
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr));
        if (!reply || reply->format != 32) {
            return {};
        }
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }
};

} // namespace

bool ActiveWindowCoversScreen(const std::vector<ScreenArea>& monitors, int64_t ownPid,
                              const std::string& display) {
    // Shared by all calls without a lock, hence the single-thread rule.
    static Connection x;
    if (!x.open(display)) {
        return false;
    }
    // Without a window manager nobody sets the active window.
    const std::vector<uint32_t> active =
        x.values(x.root, x.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.empty() || active[0] == XCB_WINDOW_NONE) {
        return false;
    }
    const xcb_window_t window = active[0];
    const std::vector<uint32_t> pid = x.values(window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // A window that sets no process id is taken for another program's.
    if (!pid.empty() && static_cast<int64_t>(pid[0]) == ownPid) {
        return false;
    }
    const xcb_atom_t fullScreen = x.atom("_NET_WM_STATE_FULLSCREEN");
    for (uint32_t state : x.values(window, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM)) {
        if (fullScreen != XCB_ATOM_NONE && state == fullScreen) {
            return true;
        }
    }
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr));
    // The geometry's own position is relative to the parent, often a window manager's frame, so
    // the corner is translated to the root window.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        x.connection, xcb_translate_coordinates(x.connection, window, x.root, 0, 0), nullptr));
    if (!geometry || !origin) {
        return false; // gone meanwhile
    }
    // The frame the window manager draws around it: left, right, top, bottom.
    std::vector<uint32_t> extents =
        x.values(window, x.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // Missing extents count as 0. A 1912x1046 window at (4, 30) with extents 4, 4, 30, 4 gives 0,
    // 0, 1920, 1080 and matches a full HD monitor at the origin.
    extents.resize(4, 0);
    const int32_t left = origin->dst_x - static_cast<int32_t>(extents[0]);
    const int32_t top = origin->dst_y - static_cast<int32_t>(extents[2]);
    const int32_t right = origin->dst_x + geometry->width + static_cast<int32_t>(extents[1]);
    const int32_t bottom = origin->dst_y + geometry->height + static_cast<int32_t>(extents[3]);
    for (const ScreenArea& screen : monitors) {
        if (left == screen.left && top == screen.top && right == screen.right &&
            bottom == screen.bottom)
            return true;
    }
    return false;
}

} // namespace vp
