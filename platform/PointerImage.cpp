#include "platform/PointerImage.h"

#include <algorithm>

namespace vp {

namespace {

// Premultiplied "over": the pointer's colour plus what its alpha leaves of the frame's. A
// malformed picture whose colour exceeds its alpha saturates instead of wrapping.
uint8_t over(uint32_t source, uint32_t alpha, uint8_t destination) {
    const uint32_t kept = (uint32_t(destination) * (255 - alpha) + 127) / 255;
    return uint8_t(std::min<uint32_t>(source + kept, 255));
}

} // namespace

void BlendPointer(uint8_t* pixels, int32_t width, int32_t height, const PointerImage& pointer,
                  int32_t x, int32_t y) {
    if (pixels == nullptr || pointer.width <= 0 || pointer.height <= 0 ||
        pointer.argb.size() != size_t(pointer.width) * size_t(pointer.height))
        return;
    const int64_t left = int64_t(x) - pointer.hotX, top = int64_t(y) - pointer.hotY;
    const int64_t fromX = std::max<int64_t>(0, -left);
    const int64_t toX = std::min<int64_t>(pointer.width, int64_t(width) - left);
    const int64_t fromY = std::max<int64_t>(0, -top);
    const int64_t toY = std::min<int64_t>(pointer.height, int64_t(height) - top);
    for (int64_t row = fromY; row < toY; ++row) {
        const uint32_t* source = pointer.argb.data() + row * pointer.width;
        // Frames are kept bottom-up: picture row r is buffer row height - 1 - r.
        uint8_t* line = pixels + size_t(int64_t(height) - 1 - (top + row)) * size_t(width) * 4;
        for (int64_t column = fromX; column < toX; ++column) {
            const uint32_t argb = source[column];
            const uint32_t alpha = argb >> 24;
            if (alpha == 0 && (argb & 0xFFFFFFu) == 0)
                continue;
            uint8_t* p = line + size_t(left + column) * 4;
            p[0] = over(argb & 0xFF, alpha, p[0]);
            p[1] = over((argb >> 8) & 0xFF, alpha, p[1]);
            p[2] = over((argb >> 16) & 0xFF, alpha, p[2]);
            p[3] = 255;
        }
    }
}

} // namespace vp
