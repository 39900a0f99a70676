// An xcb connection kept between calls, for code asked about a display now and then: opened
// again when the display asked for changes or the connection broke (the X server restarted).
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace vp {

// xcb's replies are malloc'ed for the caller to free.
struct XcbFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFreeDeleter>;

// The atom of `name`, XCB_ATOM_NONE when the server cannot answer (or, with onlyIfExists, when no
// client has made it yet: a property under that name cannot exist then).
inline xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name,
                             bool onlyIfExists = false) {
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, uint16_t(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct XcbDisplay {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    std::string display;

    XcbDisplay() = default;
    XcbDisplay(const XcbDisplay&) = delete;
    XcbDisplay& operator=(const XcbDisplay&) = delete;
    ~XcbDisplay() { close(); }

    void close();
    // True when connected to `name` (empty: $DISPLAY).
    bool open(const std::string& name);
};

} // namespace vp
