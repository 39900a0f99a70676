// A device-independent bitmap made from a CCanvas: a 40-byte information header (its size field
// says 44: the header and 4 zero bytes) and bottom-up rows of blue, green, red and a fourth byte
// of 255, drawn stretched onto a painter. Owned by its user; user-interface thread for drawing.
#pragma once

#include "toolkit/ui/CCanvas.h"

#include <cstdint>
#include <vector>

class QPainter;

namespace vp {

class CDib {
public:
    struct InfoHeader {
        uint32_t size = 44;
        int32_t width = 0;
        int32_t height = 0; // positive: rows bottom-up
        uint16_t planes = 1;
        uint16_t bitCount = 32;
        uint32_t compression = 0; // uncompressed
        uint32_t sizeImage = 0;
        int32_t xPelsPerMeter = 0;
        int32_t yPelsPerMeter = 0;
        uint32_t clrUsed = 0;
        uint32_t clrImportant = 0;
    };
    static_assert(sizeof(InfoHeader) == 40);

    // Builds the bitmap from the canvas; false (and empty) when the canvas has no pixels or
    // fewer than width x height of them.
    bool build(const CCanvas& canvas);
    // Stretches source rectangle (0, 0, sourceWidth, sourceHeight), counted from the bottom-left
    // as bitmaps count, onto (0, 0, width, height) of the painter, copying pixels.
    void draw(QPainter& painter, int width, int height, int sourceWidth, int sourceHeight) const;
    void free();

    const InfoHeader& header() const { return m_header; }
    const std::vector<uint8_t>& bits() const { return m_bits; } // bottom-up rows, 4 bytes a pixel
    bool isEmpty() const { return m_bits.empty(); }

private:
    InfoHeader m_header;
    std::vector<uint8_t> m_bits;
};

} // namespace vp
