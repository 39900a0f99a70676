// An xcb connection kept between calls, for code asked about a display now and then: opened
// again when the display asked for changes or the connection broke (the X server restarted).
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vp {

// xcb's replies are malloc'ed for the caller to free.
struct XcbFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFreeDeleter>;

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
