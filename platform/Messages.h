// Numbers shared by the windows of the program: the user message range, the mouse-move copy that
// owner-drawn bars forward, and the two standard command ids.
#pragma once

#include <cstdint>

namespace vp {

constexpr int kMsgUser = 1024;
// A copy of a mouse move: wParam the pressed buttons, lParam the point packed as x | y << 16 in the
// sender's client coordinates.
constexpr int kMsgMouseMove = 0x0200;

constexpr int kIdOk = 1;     // Enter, or a confirm button
constexpr int kIdCancel = 2; // Esc, or a cancel button

inline intptr_t packPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
}
inline int pointX(intptr_t packed) {
    return static_cast<int16_t>(packed & 0xFFFF);
}
inline int pointY(intptr_t packed) {
    return static_cast<int16_t>((packed >> 16) & 0xFFFF);
}

} // namespace vp
