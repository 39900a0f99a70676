// Helpers of the recorder's X11 tests: the real pointer driven through XTest, waiting for a
// condition while Qt delivers events, a window that counts presses, the toolbar's doubles and a
// clip's pixels. Test thread only.
#pragma once

#include "recording/NewWorkSink.h"
#include "recording/ui/RecorderPanelLink.h"
#include "tests/support/WaitForEvents.h"

#include <QMouseEvent>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vp::testing {

// Processes events until `condition` holds or ten seconds have passed.
inline bool waitFor(const std::function<bool()>& condition) {
    return WaitForEvents(condition, std::chrono::seconds(10));
}

// The pointer and its left button, as a user moves them (XTest on a connection of its own).
class RealPointer {
public:
    RealPointer() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~RealPointer() { xcb_disconnect(m_connection); }
    void moveTo(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void press() { fake(XCB_BUTTON_PRESS, 1, 0, 0); }
    void release() { fake(XCB_BUTTON_RELEASE, 1, 0, 0); }

private:
    void fake(uint8_t type, uint8_t detail, int x, int y) {
        xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? m_root : xcb_window_t(XCB_WINDOW_NONE),
                            int16_t(x), int16_t(y), 0);
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// A plain window that counts the left-button presses it gets.
class PressCounter : public QWidget {
public:
    explicit PressCounter(QRect geometry) : QWidget(nullptr, Qt::FramelessWindowHint) {
        setGeometry(geometry);
        setStyleSheet("background: #336699");
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        event->accept();
    }
};

struct PanelDouble : RecorderPanelLink {
    int shown = 0, hidden = 0, starts = 0;
    void HidePanel() override { ++hidden; }
    void ShowPanel() override { ++shown; }
    void RunStartCommand() override { ++starts; }
};

struct LibraryDouble : NewWorkSink {
    std::vector<std::string> works;
    void AddRecordedWork(const std::string& clipPath) override { works.push_back(clipPath); }
    bool HasWork(const std::string&) const override { return false; }
};

// The pixel at (x, y) of a bottom-up BGRA picture as 0xRRGGBB.
inline uint32_t pixelAt(const std::vector<uint8_t>& pixels, int width, int height, int x, int y) {
    const uint8_t* p = pixels.data() + (size_t(height - 1 - y) * width + x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace vp::testing
