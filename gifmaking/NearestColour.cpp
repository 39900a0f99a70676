/*
 * Finds the nearest palette entry by comparing a colour only with the entries that can win in its
 * 8 x 8 x 8 cell. The lookup has the cell's candidate list built on first use and then scans it;
 * the full search takes over when a list is too long for its length byte. Lists are appended to
 * one shared vector and kept.
 */
#include "gifmaking/NearestColour.h"

#include <algorithm>
#include <cstdlib>

namespace vp {

namespace {

int square(int value) {
    return value * value;
}

// Distance from a value to the interval [low, low + 7] and to its farther end.
int nearSide(int value, int low) {
    // For low 16, a value of 5 is 11 away, 20 lies inside and gives 0, and 30 is 7 away.
    return value < low ? low - value : value > low + 7 ? value - low - 7 : 0;
}
int farSide(int value, int low) {
    return std::max(std::abs(value - low), std::abs(value - low - 7));
}

} // namespace

NearestColour::NearestColour(const uint8_t (&palette)[256][4], uint32_t count)
    : m_count(std::min<uint32_t>(count, 256)), m_cellStart(32768, -1) {
    for (uint32_t i = 0; i < m_count; ++i) {
        m_blue[i] = palette[i][0];
        m_green[i] = palette[i][1];
        m_red[i] = palette[i][2];
    }
}

uint8_t NearestColour::search(int red, int green, int blue) const {
    uint32_t best = 0;
    int bestDistance = 1 << 30;
    for (uint32_t i = 0; i < m_count; ++i) {
        int distance =
            square(red - m_red[i]) + square(green - m_green[i]) + square(blue - m_blue[i]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

void NearestColour::buildCell(uint32_t cell) {
    int red = static_cast<int>(cell >> 10) << 3, green = static_cast<int>((cell >> 5) & 31) << 3,
        blue = static_cast<int>(cell & 31) << 3;
    int limit = 1 << 30;
    // Some entry is within limit of every colour in the cell, so an entry whose near distance is
    // larger cannot win. The entry that sets the limit passes the test itself, so no list is
    // empty.
    for (uint32_t i = 0; i < m_count; ++i)
        limit =
            std::min(limit, square(farSide(m_red[i], red)) + square(farSide(m_green[i], green)) +
                                square(farSide(m_blue[i], blue)));
    size_t start = m_candidates.size();
    m_candidates.push_back(0);
    for (uint32_t i = 0; i < m_count; ++i) {
        int near = square(nearSide(m_red[i], red)) + square(nearSide(m_green[i], green)) +
                   square(nearSide(m_blue[i], blue));
        if (near <= limit)
            m_candidates.push_back(static_cast<uint8_t>(i));
    }
    // A length of 0 stands for 256 candidates, which 255 colours never reach.
    m_candidates[start] = static_cast<uint8_t>(m_candidates.size() - start - 1);
    m_cellStart[cell] = static_cast<int32_t>(start);
}

uint8_t NearestColour::find(int red, int green, int blue) {
    if (m_count == 0)
        return 0;
    // Channels must be within 0 to 255. Red 200, green 100 and blue 50 give 25 << 10 | 12 << 5 | 6
    // = 25990.
    uint32_t cell = static_cast<uint32_t>(red >> 3) << 10 | static_cast<uint32_t>(green >> 3) << 5 |
                    static_cast<uint32_t>(blue >> 3);
    if (m_cellStart[cell] < 0)
        buildCell(cell);
    // Taken after buildCell, whose push_back may move the vector.
    const uint8_t* list = m_candidates.data() + m_cellStart[cell];
    uint32_t length = list[0];
    if (length == 0)
        return search(red, green, blue);
    uint8_t best = list[1];
    int bestDistance = 1 << 30;
    for (uint32_t k = 1; k <= length; ++k) {
        uint8_t i = list[k];
        int distance =
            square(red - m_red[i]) + square(green - m_green[i]) + square(blue - m_blue[i]);
        // Lists are in palette order, so the strict comparison keeps the lowest index on a tie.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace vp
