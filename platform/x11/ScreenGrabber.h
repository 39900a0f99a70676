// Copies rectangles of the primary X screen as 32-bit blue-green-red-x pixels, bottom row first.
// Owns its own xcb connection and shared-memory segment, so it belongs to the one thread that
// makes it and grabs with it (the capture thread); no Qt is involved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vp {

class ScreenGrabber {
public:
    ScreenGrabber();
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    enum class Transfer { SharedMemory, Plain };

    // Connects to the display ($DISPLAY when empty). False with a reason when there is no X
    // display or its root window's pixels are not 32 bits wide. Shared memory is used where the
    // server offers it; Plain asks for plain GetImage copies from the start.
    bool open(const std::string& display = {}, std::string* error = nullptr,
              Transfer transfer = Transfer::SharedMemory);

    // Whether grab() draws the pointer into its pictures (off at first). The pointer's picture
    // comes from the XFixes extension; without it the pictures stay without the pointer.
    void setPointerDrawn(bool drawn);

    int32_t screenWidth() const;
    int32_t screenHeight() const;
    bool usesSharedMemory() const;

    // The rectangle [left, right) x [top, bottom) as width x height x 4 bytes, bottom row first,
    // fourth byte 255. What lies outside the screen is black, so the result always has the size
    // of the rectangle; the pointer is drawn only when asked (setPointerDrawn). False for an
    // empty rectangle or a lost display.
    bool grab(int32_t left, int32_t top, int32_t right, int32_t bottom,
              std::vector<uint8_t>& pixels);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vp
