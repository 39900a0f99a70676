// Frames are decoded with their bottom row first, as clips and the GIF renderer keep them; Qt draws
// top row first.
#pragma once

#include <QImage>

#include <cstdint>

namespace vp {

// The 32-bit bottom-up rows as an image of its own, top row first (a deep copy).
inline QImage ImageFromBottomUpRows(const uint8_t* pixels, int width, int height,
                                    QImage::Format format) {
    const QImage rows(pixels, width, height, width * 4, format);
    return rows.mirrored(false, true);
}

} // namespace vp
