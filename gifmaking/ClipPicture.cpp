/*
 * Turns one clip record into a full-size picture: the claimed size is checked before allocation,
 * and pixels the record lacks are filled in.
 */
#include "gifmaking/ClipPicture.h"

#include <algorithm>
#include <cstring>

namespace vp {

bool RenderClipFrame(const ClipFile& clip, int32_t index, ClipPicture& picture) {
    if (index < 0 || static_cast<size_t>(index) >= clip.frames.size())
        return false;
    const ClipFrame& frame = clip.frames[static_cast<size_t>(index)];
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    const uint64_t perPixel = frame.format == static_cast<uint32_t>(ClipPixelFormat::Rgb15) ? 2 : 4;
    const uint64_t pixelCount = uint64_t(frame.width) * uint64_t(frame.height);
    // 100 packed bytes allow at most 104224, so a 200 x 200 Rgb15 record (80000) passes and a
    // 32-bit one (160000) fails.
    if (pixelCount * perPixel > MaxUnpackedBytes(frame.packedLength))
        return false;

    const size_t bytes = static_cast<size_t>(pixelCount) * 4;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.pixels.resize(bytes);
    std::vector<uint8_t> scratch;
    int64_t decoded = DecodeFrameInto(clip, index, picture.pixels.data(), bytes, scratch);
    constexpr uint32_t kOpaqueBlack = 0xFF000000u;
    // Rounded down to a whole pixel: after 10 decoded bytes the fill starts at 8.
    for (size_t at = size_t(std::max<int64_t>(decoded, 0)) / 4 * 4; at < bytes; at += 4)
        std::memcpy(&picture.pixels[at], &kOpaqueBlack, 4);
    return true;
}

} // namespace vp
