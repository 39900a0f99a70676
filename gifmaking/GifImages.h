// The palette images of one animation between the colour mapping and the GIF writer: one shared
// palette and one index image per frame, all of one size, rows bottom-up like every pixel buffer
// of the program. Owned by the conversion run (or by a test).
#pragma once

#include <cstdint>
#include <vector>

namespace vp {

// Disposal method 0: the viewer leaves the picture as it is before the next image.
inline constexpr int kDisposalNone = 0;

struct GifImage {
    std::vector<uint8_t> indexes; // width x height, bottom row first; empty when never mapped
    uint32_t delayCs = 0;         // hundredths of a second
    bool transparent = false;     // index 255 is this image's transparent index
};

struct GifImages {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t palette[256][4] = {}; // blue, green, red, 0; entry 255 is white
    std::vector<GifImage> images;
};

} // namespace vp
