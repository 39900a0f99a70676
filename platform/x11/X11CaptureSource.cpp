/*
 * Serves a capture request from the X screen: opening settles the region once, and later grabs
 * copy that same region.
 */
#include "platform/x11/X11CaptureSource.h"

namespace vp {

bool X11CaptureSource::open(const CaptureRequest& request, std::string* error) {
    if (!m_grabber.open(m_display, error))
        return false;
    m_screen = Rect::fromSize(0, 0, m_grabber.screenWidth(), m_grabber.screenHeight());
    // An empty region stands for the whole screen, whose size is known only once connected.
    m_region = request.region.isEmpty() ? m_screen : request.region;
    m_grabber.setPointerDrawn(request.pointer);
    return true;
}

bool X11CaptureSource::grab(std::vector<uint8_t>& pixels) {
    return m_grabber.grab(m_region.left, m_region.top, m_region.right, m_region.bottom, pixels);
}

} // namespace vp
