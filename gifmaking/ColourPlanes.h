// The split of 32-bit BGRA pixels into three colour planes and their merge back, for the scaler
// that filters each plane as a grey picture. Whole vectors where the processor has them; the
// results are the same byte for byte either way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vp {

// Pixel i's blue, green and red bytes go to blue[i], green[i] and red[i]; the fourth is dropped.
void SplitPlanes(const uint8_t* pixels, size_t count, uint8_t* blue, uint8_t* green, uint8_t* red);

// The reverse, with every fourth byte 255.
void MergePlanes(const uint8_t* blue, const uint8_t* green, const uint8_t* red, size_t count,
                 uint8_t* pixels);

} // namespace vp
