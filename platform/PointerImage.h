// The pointer drawn into a recorded frame: its picture as the display server hands it out
// (premultiplied alpha, top row first) and its hot spot, the pixel that sits at the pointer's
// position. Any thread; no display is involved.
#pragma once

#include <cstdint>
#include <vector>

namespace vp {

struct PointerImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0; // the hot spot, in the picture's pixels from its top-left corner
    int32_t hotY = 0;
    std::vector<uint32_t> argb; // width x height, 0xAARRGGBB with premultiplied colour
};

// Draws `pointer` over a picture of width x height blue-green-red-255 pixels, bottom row first,
// with its hot spot at (x, y) counted from the picture's top-left corner. What falls outside the
// picture is left out; the picture stays opaque. A pointer whose size does not match its pixels
// draws nothing.
void BlendPointer(uint8_t* pixels, int32_t width, int32_t height, const PointerImage& pointer,
                  int32_t x, int32_t y);

} // namespace vp
