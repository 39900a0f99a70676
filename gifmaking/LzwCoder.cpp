/*
 * Turns a run of palette indexes into GIF image data by growing a tree of the strings already
 * seen. Each pixel tries to lengthen the current string; where it cannot, the string's code goes
 * to the bit packer, a new tree entry is added and the pixel starts the next string. A clear code
 * and an emptied tree follow whenever the 4096 codes are used up. The tables belong to the coder
 * and are reused, so every image starts by resetting them.
 */
#include "gifmaking/LzwCoder.h"

#include <algorithm>

namespace vp {

namespace {

constexpr uint32_t kMaxCodes = 4096;

// Codes least significant bit first into bytes, the bytes into sub-blocks of up to 255.
class BitSink {
public:
    BitSink(std::vector<uint8_t>& out, uint32_t minCodeSize) : m_out(out) {
        // The block's length byte is reserved first and counted up in place; it is remembered as
        // an index because a growing vector moves its bytes.
        m_out.push_back(static_cast<uint8_t>(minCodeSize));
        m_blockStart = m_out.size();
        m_out.push_back(0);
    }
    void put(uint32_t code, uint32_t bits) {
        m_bits |= uint64_t{code} << m_bitCount;
        m_bitCount += bits;
        while (m_bitCount >= 8) {
            byte(static_cast<uint8_t>(m_bits));
            m_bits >>= 8;
            m_bitCount -= 8;
        }
    }
    void finish() {
        if (m_bitCount > 0)
            byte(static_cast<uint8_t>(m_bits));
        if (m_out[m_blockStart] == 0)
            m_out.pop_back(); // an empty last sub-block would end the data early
        m_out.push_back(0);
    }

private:
    void byte(uint8_t value) {
        // The next block opens only when a further byte arrives, so data ending on exactly 255
        // bytes leaves no empty block behind.
        if (m_out[m_blockStart] == 255) {
            m_blockStart = m_out.size();
            m_out.push_back(0);
        }
        m_out.push_back(value);
        ++m_out[m_blockStart];
    }
    std::vector<uint8_t>& m_out;
    size_t m_blockStart = 0;
    uint64_t m_bits = 0;
    uint32_t m_bitCount = 0;
};

} // namespace

LzwCoder::LzwCoder()
    : m_child(size_t(kMaxCodes) * 256, 0), m_firstChild(kMaxCodes, 0), m_nextSibling(kMaxCodes, 0),
      m_value(kMaxCodes, 0) {
    m_setSlots.reserve(kMaxCodes);
    reset();
}

// Indexes up to 3 give 2 bits, 4 gives 3, and 255 gives 8.
uint32_t LzwMinCodeSize(uint32_t largestIndex) {
    uint32_t bits = 2; // the least a GIF allows, even for two colours
    while (bits < 8 && largestIndex >= (1u << bits))
        ++bits;
    return bits;
}

void LzwCoder::reset() {
    for (uint32_t slot : m_setSlots)
        m_child[slot] = 0;
    m_setSlots.clear();
    // Runs before m_nextCode is set back, since the old value tells how far the lists were used.
    std::fill(m_firstChild.begin(), m_firstChild.begin() + std::min(m_nextCode + 1, kMaxCodes), 0);
    // With a small minimum size, added codes overwrite entries below 256: at size 2 the first one
    // takes entry 6, which must stand for index 6 again when a later image starts at size 8.
    for (uint32_t value = 0; value < 256; ++value)
        m_value[value] = static_cast<uint8_t>(value);
    m_nextCode = (1u << m_minCodeSize) + 2;
    m_codeBits = m_minCodeSize + 1;
}

void LzwCoder::addCode(uint32_t prefix, uint8_t value) {
    const uint32_t code = m_nextCode++;
    const uint32_t slot = prefix * 256 + value;
    m_child[slot] = static_cast<uint16_t>(code);
    m_setSlots.push_back(slot);
    m_value[code] = value;
    m_firstChild[code] = 0;
    m_nextSibling[code] = m_firstChild[prefix];
    m_firstChild[prefix] = static_cast<uint16_t>(code);
}

void LzwCoder::code(const uint8_t* indexes, size_t count, std::vector<uint8_t>& out,
                    const LzwLossyPixels* lossy, uint32_t minCodeSize) {
    if (lossy != nullptr && lossy->tolerances == nullptr)
        lossy = nullptr;
    m_minCodeSize = std::clamp<uint32_t>(minCodeSize, 2, 8);
    reset();
    const uint32_t clearCode = 1u << m_minCodeSize;
    const uint32_t endCode = clearCode + 1;
    BitSink sink(out, m_minCodeSize);
    sink.put(clearCode, m_codeBits);
    if (count == 0) {
        sink.put(endCode, m_codeBits);
        sink.finish();
        return;
    }
    uint32_t current = indexes[0];
    for (size_t i = 1; i < count; ++i) {
        const uint8_t value = indexes[i];
        uint32_t next = m_child[current * 256 + value];
        if (next == kNone && lossy != nullptr && lossy->tolerances[i] != 0) {
            // The nearest acceptable child: the transparent index only where nothing changed,
            // another colour only near enough to the pixel's own.
            const uint8_t* wanted = lossy->palette[lossy->trueIndexes[i]];
            // One above the tolerance makes the limit inclusive under the strict comparison: with
            // tolerance 8, a green difference of 1 (distance 4) is accepted and one of 2 (distance
            // 16) is not.
            uint32_t bestDistance = lossy->tolerances[i] + 1;
            for (uint32_t child = m_firstChild[current]; child != 0; child = m_nextSibling[child]) {
                const int candidate = m_value[child];
                uint32_t distance;
                // Returning bestDistance itself makes the comparison below fail, which rejects
                // transparency at a changed pixel.
                if (candidate == lossy->transparentIndex)
                    distance = lossy->unchanged[i] != 0 ? 0 : bestDistance;
                else
                    distance = LzwColourDistance(lossy->palette[candidate], wanted);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    next = child;
                }
            }
        }
        if (next != kNone) {
            current = next;
            continue;
        }
        sink.put(current, m_codeBits);
        if (m_nextCode < kMaxCodes) {
            addCode(current, value);
            // The reader widens its codes one entry later than the table grows here.
            if (m_nextCode > (1u << m_codeBits) && m_codeBits < 12)
                ++m_codeBits;
        }
        if (m_nextCode >= kMaxCodes) {
            // The clear code must go out before the reset, at the width still in force.
            sink.put(clearCode, m_codeBits);
            reset();
        }
        current = value;
    }
    sink.put(current, m_codeBits);
    sink.put(endCode, m_codeBits);
    sink.finish();
}

} // namespace vp
