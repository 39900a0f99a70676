// A 32-bit picture in memory: width x height pixels of 0x00RRGGBB, rows top first. A plain value,
// owned by whoever draws into it; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vp {

struct CCanvas {
    int width = 0;
    int height = 0;
    int bitDepth = 32;
    std::vector<uint32_t> pixels; // width * height

    CCanvas() = default;
    CCanvas(int width, int height, uint32_t fill = 0)
        : width(width), height(height),
          pixels(static_cast<size_t>(width > 0 && height > 0 ? width * height : 0), fill) {}
};

} // namespace vp
