// The palette entry nearest to a colour (squared distance in red, green and blue; the lowest index
// on a tie), for error diffusion. Candidate lists per 8 x 8 x 8 cell of the colour cube are built
// on first use: an entry can be nearest to some colour of a cell only if its distance to the cell
// is at most the smallest farthest-distance of any entry, so the answer equals a full search.
// One per thread; the palette must not change while it is used.
#pragma once

#include <cstdint>
#include <vector>

namespace vp {

class NearestColour {
public:
    NearestColour(const uint8_t (&palette)[256][4], uint32_t count);
    uint8_t find(int red, int green, int blue);
    // The full search, for checking the fast one.
    uint8_t search(int red, int green, int blue) const;

private:
    void buildCell(uint32_t cell);

    uint32_t m_count;
    int m_red[256], m_green[256], m_blue[256];
    std::vector<int32_t> m_cellStart;  // offset into m_candidates, -1 when not built yet
    std::vector<uint8_t> m_candidates; // per built cell: its length, then the entries
};

} // namespace vp
