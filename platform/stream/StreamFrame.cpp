/*
 * Copies a rectangle of a screen-cast picture into bottom-up, opaque blue-green-red rows.
 * UprightSize checks the buffer and gives the size of the picture after its crop and turn;
 * CopyStreamRegion relies on that check before it touches a pixel. For each upright pixel the copy
 * works backwards to the buffer pixel that shows it, so the output is written row by row whatever
 * the transform. Nothing is kept between calls.
 */
#include "platform/stream/StreamFrame.h"

#include <algorithm>
#include <cstring>

namespace vp {

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// The result is never empty for a buffer of positive size: a crop that misses the buffer
// altogether counts as no crop. A crop from -10 to 100 across becomes 0 to 100.
Rect validCrop(const StreamBuffer& b) {
    const Rect whole{0, 0, b.width, b.height};
    if (b.crop.isEmpty())
        return whole;
    const Rect r{std::max(b.crop.left, 0), std::max(b.crop.top, 0), std::min(b.crop.right, b.width),
                 std::min(b.crop.bottom, b.height)};
    return r.isEmpty() ? whole : r;
}

bool turned(StreamTransform t) {
    return t == StreamTransform::Rotate90 || t == StreamTransform::Rotate270 ||
           t == StreamTransform::Flipped90 || t == StreamTransform::Flipped270;
}

bool redFirst(StreamPixelFormat f) {
    return f == StreamPixelFormat::RGBx || f == StreamPixelFormat::RGBA;
}

// A stream pixel as a little-endian blue-green-red word with the fourth byte opaque.
inline uint32_t toBgrx(uint32_t v, bool swap) {
    // Green stays in place while the outer two colours trade places: red 0x11, green 0x22, blue
    // 0x33 arrive as 0x00332211 and leave as 0xFF112233.
    if (swap)
        v = (v & 0x0000FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    return v | kOpaque;
}

// The buffer pixel (within the crop) that shows upright pixel (x, y) of a w x h picture.
inline void sourceOf(StreamTransform t, int32_t x, int32_t y, int32_t w, int32_t h, int32_t& bx,
                     int32_t& by) {
    // w and h are the upright size, so for the quarter turns w is the crop's height. A 1920 x 1080
    // crop under Rotate90 has w = 1080 and h = 1920, and upright (0, 0) comes from buffer pixel
    // (0, 1079), the bottom left corner.
    switch (t) {
    case StreamTransform::None:
        bx = x, by = y;
        break;
    case StreamTransform::Rotate90:
        bx = y, by = w - 1 - x;
        break;
    case StreamTransform::Rotate180:
        bx = w - 1 - x, by = h - 1 - y;
        break;
    case StreamTransform::Rotate270:
        bx = h - 1 - y, by = x;
        break;
    case StreamTransform::Flipped:
        bx = w - 1 - x, by = y;
        break;
    case StreamTransform::Flipped90:
        bx = y, by = x;
        break;
    case StreamTransform::Flipped180:
        bx = x, by = h - 1 - y;
        break;
    case StreamTransform::Flipped270:
        bx = h - 1 - y, by = w - 1 - x;
        break;
    }
}

} // namespace

bool UprightSize(const StreamBuffer& buffer, int32_t& width, int32_t& height) {
    // The stride is compared in 64 bits so that width * 4 cannot overflow. Transform numbers past
    // the last known one are refused, because sourceOf has no case for them.
    if (buffer.data == nullptr || buffer.width <= 0 || buffer.height <= 0 ||
        int64_t(buffer.stride) < int64_t(buffer.width) * 4 ||
        uint32_t(buffer.transform) > uint32_t(StreamTransform::Flipped270))
        return false;
    const Rect crop = validCrop(buffer);
    width = turned(buffer.transform) ? crop.height() : crop.width();
    height = turned(buffer.transform) ? crop.width() : crop.height();
    return true;
}

bool CopyStreamRegion(const StreamBuffer& buffer, const Rect& region, std::vector<uint8_t>& out) {
    int32_t w = 0, h = 0;
    if (region.isEmpty() || !UprightSize(buffer, w, h))
        return false;
    const int32_t outW = region.width(), outH = region.height();
    // A vector passed in again keeps its capacity, so regions of a steady size need no new memory.
    out.resize(size_t(outW) * size_t(outH) * 4);
    // From here on only pixels that exist are read; the rest of the region keeps the black fill
    // below.
    const Rect inside{std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, w),
                      std::min(region.bottom, h)};
    if (inside != region) {
        // Black, opaque, wherever the region leaves the picture.
        uint32_t* all = reinterpret_cast<uint32_t*>(out.data());
        std::fill(all, all + size_t(outW) * size_t(outH), kOpaque);
    }
    // A region wholly outside the picture is a valid, all-black result.
    if (inside.isEmpty())
        return true;
    const Rect crop = validCrop(buffer);
    const bool swap = redFirst(buffer.format);
    const size_t stride = size_t(buffer.stride);
    for (int32_t y = inside.top; y < inside.bottom; ++y) {
        // Our rows go bottom-up: upright row y of the region lands in row (bottom - 1 - y).
        uint32_t* to = reinterpret_cast<uint32_t*>(out.data()) +
                       size_t(region.bottom - 1 - y) * size_t(outW) +
                       size_t(inside.left - region.left);
        if (buffer.transform == StreamTransform::None) {
            const uint8_t* row =
                buffer.data + size_t(crop.top + y) * stride + size_t(crop.left + inside.left) * 4;
            const int32_t n = inside.width();
            // Two plain loops, so the compiler turns each into vector code.
            if (swap) {
                for (int32_t i = 0; i < n; ++i) {
                    uint32_t v;
                    // memcpy reads the word without asking for an aligned address, which the
                    // stride and offset do not promise.
                    std::memcpy(&v, row + size_t(i) * 4, 4);
                    to[i] = toBgrx(v, true);
                }
            } else {
                for (int32_t i = 0; i < n; ++i) {
                    uint32_t v;
                    std::memcpy(&v, row + size_t(i) * 4, 4);
                    to[i] = v | kOpaque;
                }
            }
            continue;
        }
        for (int32_t x = inside.left; x < inside.right; ++x) {
            int32_t bx = 0, by = 0;
            sourceOf(buffer.transform, x, y, w, h, bx, by);
            uint32_t v;
            std::memcpy(
                &v, buffer.data + size_t(crop.top + by) * stride + size_t(crop.left + bx) * 4, 4);
            to[x - inside.left] = toBgrx(v, swap);
        }
    }
    return true;
}

} // namespace vp
