// The capture source of an X display: today's ScreenGrabber behind the CaptureSource interface.
// Capture thread (or the picker's thread) only, like the grabber it owns.
#pragma once

#include "platform/CaptureSource.h"
#include "platform/x11/ScreenGrabber.h"

namespace vp {

class X11CaptureSource final : public CaptureSource {
public:
    // `display` as for ScreenGrabber::open: empty for $DISPLAY.
    explicit X11CaptureSource(std::string display = {}) : m_display(std::move(display)) {}

    bool open(const CaptureRequest& request, std::string* error) override;
    Rect screen() const override { return m_screen; }
    Rect region() const override { return m_region; }
    bool grab(std::vector<uint8_t>& pixels) override;
    bool ended() const override { return false; }

    ScreenGrabber& grabber() { return m_grabber; }

private:
    std::string m_display;
    ScreenGrabber m_grabber;
    Rect m_screen;
    Rect m_region;
};

} // namespace vp
