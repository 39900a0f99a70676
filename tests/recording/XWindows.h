// Solid-colour windows on the test display, placed where asked (no window manager decides), for
// checking what the screen grabber sees. One connection per fixture, test thread only.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace vp::testing {

class XWindows {
public:
    // Tries for a second: a display whose last client just left may be resetting.
    XWindows() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            m_connection = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(m_connection)) {
                m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
                return;
            }
            xcb_disconnect(m_connection);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~XWindows() { xcb_disconnect(m_connection); }
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool ok() const { return m_screen != nullptr; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_screen->root; }

    // A mapped, borderless window filled with 0xRRGGBB.
    xcb_window_t add(int x, int y, int width, int height, uint32_t rgb) {
        xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {rgb, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, int16_t(x),
                          int16_t(y), uint16_t(width), uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }
    void recolour(xcb_window_t window, uint32_t rgb) {
        xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(m_connection, 0, window, 0, 0, 0, 0);
        sync();
    }
    void move(xcb_window_t window, int x, int y) {
        const uint32_t values[] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             values);
        sync();
    }
    void remove(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        sync();
    }
    // A round trip: every request before it has been carried out by the server.
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

} // namespace vp::testing
