/*
 * Converts between interleaved BGRA pixels and three byte planes. Both directions take 16 pixels a
 * step where SSE2 is available; a plain loop then goes on from the index the vectors reached, or
 * does the whole count without them. Nothing is checked: the pixel buffer must hold count x 4
 * bytes and each plane count bytes.
 */
#include "gifmaking/ColourPlanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vp {

void SplitPlanes(const uint8_t* pixels, size_t count, uint8_t* blue, uint8_t* green, uint8_t* red) {
    size_t i = 0;
#if defined(__SSE2__)
    // 16 pixels a step: each channel is masked out of the 32-bit lanes and narrowed twice (the
    // values fit, so the saturating packs keep them as they are).
    const __m128i low = _mm_set1_epi32(0xFF);
    // For the lane 0xFF102030, shift 8 brings green to the low byte and the mask leaves 0x20.
    auto channel = [low](const __m128i(&v)[4], int shift) {
        const __m128i a = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v[0], shift), low),
                                          _mm_and_si128(_mm_srli_epi32(v[1], shift), low));
        const __m128i b = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(v[2], shift), low),
                                          _mm_and_si128(_mm_srli_epi32(v[3], shift), low));
        // The first half holds pixels 0 to 7 and the second 8 to 15, so the plane keeps pixel
        // order.
        return _mm_packus_epi16(a, b);
    };
    // With count 37, two steps cover pixels 0 to 31 and the loop below takes 32 to 36; a partial
    // step would run past the buffers.
    for (; i + 16 <= count; i += 16) {
        const __m128i* from = reinterpret_cast<const __m128i*>(pixels + i * 4);
        const __m128i v[4] = {_mm_loadu_si128(from), _mm_loadu_si128(from + 1),
                              _mm_loadu_si128(from + 2), _mm_loadu_si128(from + 3)};
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + i), channel(v, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(green + i), channel(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(red + i), channel(v, 16));
    }
#endif
    for (; i < count; ++i) {
        blue[i] = pixels[i * 4];
        green[i] = pixels[i * 4 + 1];
        red[i] = pixels[i * 4 + 2];
    }
}

void MergePlanes(const uint8_t* blue, const uint8_t* green, const uint8_t* red, size_t count,
                 uint8_t* pixels) {
    size_t i = 0;
#if defined(__SSE2__)
    // 16 pixels a step: blue with green and red with an opaque fourth byte are interleaved as
    // bytes, then the pairs as 16-bit words.
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; i + 16 <= count; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + i));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + i));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + i));
        // The low half pairs pixels 0 to 7 as b0 g0 b1 g1 and so on, the high half pixels 8 to 15.
        const __m128i blueGreenLow = _mm_unpacklo_epi8(b, g),
                      blueGreenHigh = _mm_unpackhi_epi8(b, g);
        const __m128i redLow = _mm_unpacklo_epi8(r, opaque), redHigh = _mm_unpackhi_epi8(r, opaque);
        __m128i* to = reinterpret_cast<__m128i*>(pixels + i * 4);
        // Joining the word b0 g0 with r0 255 gives pixel 0; the four stores must stay in this
        // order, four pixels each.
        _mm_storeu_si128(to, _mm_unpacklo_epi16(blueGreenLow, redLow));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(blueGreenLow, redLow));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(blueGreenHigh, redHigh));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(blueGreenHigh, redHigh));
    }
#endif
    for (; i < count; ++i) {
        pixels[i * 4] = blue[i];
        pixels[i * 4 + 1] = green[i];
        pixels[i * 4 + 2] = red[i];
        pixels[i * 4 + 3] = 255;
    }
}

} // namespace vp
