#include "gifmaking/ColourHistogram.h"

#include "gifmaking/NearestColour.h"

#include <cstring>

namespace vp {

ColourHistogram::ColourHistogram() : m_bins(32768) {}

void ColourHistogram::add(const uint8_t* pixels, size_t count) {
    // Runs of one colour are common on screens: each run is added once.
    uint32_t previous = 0;
    uint64_t run = 0;
    auto flush = [&] {
        if (run == 0)
            return;
        const uint32_t blue = previous & 0xFF, green = (previous >> 8) & 0xFF,
                       red = (previous >> 16) & 0xFF;
        Bin& bin = m_bins[(red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)];
        bin.pixels += run;
        bin.blue += blue * run;
        bin.green += green * run;
        bin.red += red * run;
    };
    for (size_t i = 0; i < count; ++i) {
        uint32_t colour;
        std::memcpy(&colour, pixels + i * 4, 4);
        colour &= 0xFFFFFF;
        if (colour == previous && run > 0) {
            ++run;
            continue;
        }
        flush();
        previous = colour;
        run = 1;
    }
    flush();
}

void ColourHistogram::merge(const ColourHistogram& other) {
    for (size_t i = 0; i < m_bins.size(); ++i) {
        m_bins[i].pixels += other.m_bins[i].pixels;
        m_bins[i].blue += other.m_bins[i].blue;
        m_bins[i].green += other.m_bins[i].green;
        m_bins[i].red += other.m_bins[i].red;
    }
}

void ColourHistogram::refine(uint8_t (&palette)[256][4], uint32_t count, int rounds) const {
    if (count == 0)
        return;
    for (int round = 0; round < rounds; ++round) {
        NearestColour nearest(palette, count);
        Bin sums[256] = {};
        for (const Bin& bin : m_bins) {
            if (bin.pixels == 0)
                continue;
            const int blue = int(bin.blue / bin.pixels), green = int(bin.green / bin.pixels),
                      red = int(bin.red / bin.pixels);
            Bin& sum = sums[nearest.find(red, green, blue)];
            sum.pixels += bin.pixels;
            sum.blue += bin.blue;
            sum.green += bin.green;
            sum.red += bin.red;
        }
        for (uint32_t i = 0; i < count; ++i) {
            const Bin& sum = sums[i];
            if (sum.pixels == 0)
                continue;
            palette[i][0] = uint8_t((sum.blue + sum.pixels / 2) / sum.pixels);
            palette[i][1] = uint8_t((sum.green + sum.pixels / 2) / sum.pixels);
            palette[i][2] = uint8_t((sum.red + sum.pixels / 2) / sum.pixels);
        }
    }
}

} // namespace vp
