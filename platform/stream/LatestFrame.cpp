/*
 * Holds one picture slot under a mutex: publish() swaps a new picture in, take() copies it out and
 * end() closes the slot for good. Both publish() and end() signal m_changed, on which
 * waitForFirst() sleeps. Nothing clears m_ended, so a later publish() leaves the slot as it was.
 */
#include "platform/stream/LatestFrame.h"

namespace vp {

void LatestFrame::publish(std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                          int32_t screenWidth, int32_t screenHeight) {
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return;
        m_pixels.swap(pixels);
        m_width = width;
        m_height = height;
        m_screenWidth = screenWidth;
        m_screenHeight = screenHeight;
        ++m_published;
    }
    // Signalled after the lock is released, so a woken waiter need not wait for this thread to let
    // go of it.
    m_changed.notify_all();
}

void LatestFrame::end(const std::string& reason) {
    {
        std::lock_guard lock(m_mutex);
        if (m_ended)
            return; // the first reason is the one that matters
        m_ended = true;
        m_endReason = reason;
    }
    m_changed.notify_all();
}

LatestFrame::Take LatestFrame::take(std::vector<uint8_t>& pixels) {
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return Take::Ended;
    if (m_published == 0)
        return Take::NotYet;
    // Copied rather than swapped, because the next take() may need the same picture again.
    pixels.assign(m_pixels.begin(), m_pixels.end());
    return Take::Frame;
}

bool LatestFrame::waitForFirst(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so a picture or an end that came earlier returns at
    // once.
    m_changed.wait_for(lock, limit, [this] { return m_ended || m_published > 0; });
    return !m_ended && m_published > 0;
}

int32_t LatestFrame::screenWidth() const {
    std::lock_guard lock(m_mutex);
    return m_screenWidth;
}
int32_t LatestFrame::screenHeight() const {
    std::lock_guard lock(m_mutex);
    return m_screenHeight;
}
int32_t LatestFrame::width() const {
    std::lock_guard lock(m_mutex);
    return m_width;
}
int32_t LatestFrame::height() const {
    std::lock_guard lock(m_mutex);
    return m_height;
}
uint64_t LatestFrame::published() const {
    std::lock_guard lock(m_mutex);
    return m_published;
}
std::string LatestFrame::endReason() const {
    std::lock_guard lock(m_mutex);
    return m_endReason;
}

} // namespace vp
