// How often each colour of an animation occurs, in 15-bit bins that remember their mean, and the
// k-means refinement of a palette over it: the careful GIF's octree palette is moved to the
// centres of the colours that map to it. One per helper thread while frames are prepared, merged
// afterwards on the conversion thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vp {

class ColourHistogram {
public:
    ColourHistogram();
    // Adds `count` 32-bit pixels (blue, green, red, fourth byte).
    void add(const uint8_t* pixels, size_t count);
    void merge(const ColourHistogram& other);
    // Moves each of the first `count` entries to the mean of the colours nearest to it, for
    // `rounds` rounds; an entry no colour is nearest to stays where it is.
    void refine(uint8_t (&palette)[256][4], uint32_t count, int rounds) const;
    // A palette of at most `most` entries by median cut: the box of colours with the largest
    // squared error is split at the weighted median of its widest channel until there are
    // `most` boxes; each entry is its box's mean. Returns the number of entries.
    uint32_t medianCut(uint8_t (&palette)[256][4], uint32_t most) const;
    // The squared error of showing every counted colour (its bin's mean) as its nearest entry.
    double error(const uint8_t (&palette)[256][4], uint32_t count) const;

private:
    struct Bin {
        uint64_t pixels = 0;
        uint64_t blue = 0, green = 0, red = 0;
    };
    std::vector<Bin> m_bins; // 32768, by red << 10 | green << 5 | blue of the top five bits
};

} // namespace vp
