/*
 * Checks one buffer's claims in an order where later steps rely on earlier ones: a non-empty
 * mapping, the chunk, the side limits, the row layout, the transform. Only then is the picture
 * filled in and its crop cut to the stream.
 */
#include "platform/stream/StreamBufferCheck.h"

#include <algorithm>

namespace vp {

bool CheckStreamBuffer(const StreamBufferFacts& facts, StreamBuffer& picture) {
    if (facts.data == nullptr || facts.maxSizeBytes == 0 || facts.corrupted ||
        facts.chunkSizeBytes == 0)
        return false;
    // PipeWire counts the offset modulo the mapping; what follows it must lie inside.
    const uint32_t offset = facts.chunkOffset % facts.maxSizeBytes;
    // At least 1, since the remainder is below maxSizeBytes; an offset equal to the mapping's
    // length wraps to 0.
    const uint32_t room = facts.maxSizeBytes - offset;
    if (facts.chunkSizeBytes > room)
        return false;
    if (facts.streamWidth == 0 || facts.streamHeight == 0 ||
        facts.streamWidth > kStreamSideMaxPixels || facts.streamHeight > kStreamSideMaxPixels)
        return false;
    const int64_t width = facts.streamWidth;
    const int64_t height = facts.streamHeight;
    // A negative stride fails the test below as shorter than a row. For 1920 x 1080 with stride
    // 8192 the rows need 8192 * 1079 + 7680 = 8846848 bytes.
    const int64_t stride = facts.chunkStride != 0 ? facts.chunkStride : width * 4;
    // Every row, the last one whole, within the mapping; 64 bits hold any product of these.
    if (stride < width * 4 || stride * (height - 1) + width * 4 > int64_t(room))
        return false;
    if (facts.transform > uint32_t(StreamTransform::Flipped270))
        return false;

    picture = StreamBuffer{};
    picture.data = static_cast<const uint8_t*>(facts.data) + offset;
    picture.width = int32_t(width);
    picture.height = int32_t(height);
    picture.stride = int32_t(stride);
    picture.format = facts.format;
    picture.transform = StreamTransform(facts.transform);
    if (facts.crop && facts.crop->width > 0 && facts.crop->height > 0) {
        const StreamBufferFacts::Crop& c = *facts.crop;
        // Summed in 64 bits, so x + width cannot overflow; x = -10 with width 100 becomes 0 to 90.
        const int64_t left = std::max<int64_t>(c.x, 0);
        const int64_t top = std::max<int64_t>(c.y, 0);
        const int64_t right = std::min<int64_t>(int64_t(c.x) + c.width, width);
        const int64_t bottom = std::min<int64_t>(int64_t(c.y) + c.height, height);
        if (right <= left || bottom <= top)
            return false;
        picture.crop = Rect{int(left), int(top), int(right), int(bottom)};
    }
    return true;
}

} // namespace vp
