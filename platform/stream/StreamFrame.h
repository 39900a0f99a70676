// One picture of a screen-cast stream as PipeWire hands it over, and the copy of a region out of
// it in the recording's own layout (blue, green, red, 255; bottom row first; black outside).
// Stream rows go top-down with any stride, may be red-first, may carry a crop rectangle and may be
// rotated or mirrored by the compositor; the copy undoes all of that. Values; any thread.
#pragma once

#include "platform/Geometry.h"

#include <cstdint>
#include <vector>

namespace vp {

enum class StreamPixelFormat { BGRx, BGRA, RGBx, RGBA };

// What the compositor did to the picture before handing it over, as PipeWire numbers it:
// rotations counter-clockwise, the flipped ones mirrored about the vertical axis first.
enum class StreamTransform : uint32_t {
    None = 0,
    Rotate90,
    Rotate180,
    Rotate270,
    Flipped,
    Flipped90,
    Flipped180,
    Flipped270,
};

struct StreamBuffer {
    const uint8_t* data = nullptr; // the first byte of the top row
    int32_t stride = 0;            // bytes from one row to the next, at least width * 4
    int32_t width = 0;
    int32_t height = 0;
    StreamPixelFormat format = StreamPixelFormat::BGRx;
    Rect crop; // the part that holds the picture, in buffer pixels; empty for all of it
    StreamTransform transform = StreamTransform::None;
};

// The size of the upright picture: the crop (clamped to the buffer), turned for 90 and 270.
// False for a buffer that cannot be read (no data, a stride shorter than a row).
bool UprightSize(const StreamBuffer& buffer, int32_t& width, int32_t& height);

// `region` of the upright picture (its pixels) as region-width x region-height x 4 bytes, bottom
// row first, fourth byte 255, black where the region leaves the picture. False for an empty
// region or a buffer that cannot be read.
bool CopyStreamRegion(const StreamBuffer& buffer, const Rect& region, std::vector<uint8_t>& out);

} // namespace vp
