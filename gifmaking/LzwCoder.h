// The GIF image coder of the careful conversion: 8-bit indexes to LZW codes in data sub-blocks,
// exactly, or "lossy", where a run may go on through a pixel whose colour is near enough to the
// one it should have. One coder per thread; its tables are kept between images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vp {

// What a lossy run may accept instead of the index it should have at a pixel: any opaque index
// whose palette colour is within the pixel's tolerance of its true colour (a weighted squared
// distance, see LzwColourDistance), or the transparent index where the pixel did not change.
struct LzwLossyPixels {
    const uint8_t (*palette)[4] = nullptr; // blue, green, red, 0
    const uint8_t* trueIndexes = nullptr;  // per pixel: the index of the colour to show
    const uint8_t* unchanged = nullptr;    // per pixel: 1 where the viewer shows it already
    const uint32_t* tolerances = nullptr;  // per pixel; none: exact coding
    int transparentIndex = -1;             // -1: the image has none
};

// Weighted squared distance of two palette colours, green counting most as the eye sees it.
inline uint32_t LzwColourDistance(const uint8_t* a, const uint8_t* b) {
    const int blue = int(a[0]) - int(b[0]), green = int(a[1]) - int(b[1]),
              red = int(a[2]) - int(b[2]);
    return uint32_t(2 * blue * blue + 4 * green * green + 3 * red * red);
}

// The least minimum code size that holds indexes up to `largestIndex`: fewer colours in an image
// start its codes shorter.
uint32_t LzwMinCodeSize(uint32_t largestIndex);

class LzwCoder {
public:
    LzwCoder();
    // Codes `count` indexes (the image's lines from the top, one after the other) as the image
    // data of a GIF: the minimum code size, the sub-blocks and the block terminator, appended
    // to `out`. Every index must be below 2 to the power `minCodeSize` (2 to 8). With `lossy`
    // (and its tolerances) the codes may stand for accepted near colours.
    // Throws std::bad_alloc when `out` cannot grow.
    void code(const uint8_t* indexes, size_t count, std::vector<uint8_t>& out,
              const LzwLossyPixels* lossy = nullptr, uint32_t minCodeSize = 8);

private:
    static constexpr uint32_t kNone = 0;
    void reset();
    void addCode(uint32_t prefix, uint8_t value);

    // The string table as a tree: child of (code, value) straight from a table of 4096 x 256
    // entries (0: none; only the entries set since the last clear are cleared), and each code's
    // children as a list, which the lossy search walks.
    std::vector<uint16_t> m_child;
    std::vector<uint16_t> m_firstChild, m_nextSibling;
    std::vector<uint8_t> m_value;
    std::vector<uint32_t> m_setSlots;
    uint32_t m_minCodeSize = 8;
    uint32_t m_nextCode = 0;
    uint32_t m_codeBits = 0;
};

} // namespace vp
