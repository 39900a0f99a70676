// The newest picture of a screen-cast stream, handed from the stream's thread to the capture
// thread. A compositor sends pictures only when the screen changes, while a recording wants one
// every 1000 / fps ms: the stream overwrites this slot, and the capture thread copies whatever is
// newest at each tick, so a still screen repeats its last picture (sample and hold).
// publish/end: the stream's thread. take/waitForFirst: the capture thread. Guarded by one lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vp {

class LatestFrame {
public:
    enum class Take { Frame, NotYet, Ended };

    // A new picture of the region (width x height x 4 bytes, our layout) on a screen of
    // screenWidth x screenHeight stream pixels. `pixels` is swapped with the slot's old buffer,
    // so the caller gets memory back to fill next time without allocating.
    void publish(std::vector<uint8_t>& pixels, int32_t width, int32_t height, int32_t screenWidth,
                 int32_t screenHeight);
    // No more pictures will come (the stream stopped, failed or changed size); `reason` says why.
    void end(const std::string& reason);

    // Copies the newest picture into `pixels`. NotYet before the first one; Ended after end(),
    // even with a picture in the slot: a resized stream's pictures no longer fit the recording.
    Take take(std::vector<uint8_t>& pixels);
    // Waits until the first picture or the end, at most `limit`. True when a picture is there.
    bool waitForFirst(std::chrono::milliseconds limit);

    int32_t screenWidth() const;
    int32_t screenHeight() const;
    int32_t width() const;
    int32_t height() const;
    uint64_t published() const; // pictures published so far
    std::string endReason() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint8_t> m_pixels;
    int32_t m_width = 0, m_height = 0, m_screenWidth = 0, m_screenHeight = 0;
    uint64_t m_published = 0;
    bool m_ended = false;
    std::string m_endReason;
};

} // namespace vp
