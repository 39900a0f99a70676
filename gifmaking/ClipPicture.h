// One frame of a clip as a picture a window can show: the record's own width and height and its
// 32-bit pixels, bottom row first. Used by a library tile to play a work whose clip is still
// waiting for conversion. Any thread that owns the clip for reading.
#pragma once

#include "gifmaking/ClipFile.h"

#include <cstdint>
#include <vector>

namespace vp {

struct ClipPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // width x height x 4 bytes, BGRA, bottom row first
};

// Frame `index` of the clip at its recorded size; pixels a damaged record does not give are opaque
// black. False for an index out of range, and for a record whose width and height its packed data
// could never fill (damage), so that nothing is allocated for them.
bool RenderClipFrame(const ClipFile& clip, int32_t index, ClipPicture& picture);

} // namespace vp
