#include "gifmaking/ColourHistogram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace vp {
namespace {

std::vector<uint8_t> pixelsOf(const std::vector<std::pair<uint32_t, int>>& runs) {
    std::vector<uint8_t> pixels;
    for (auto [colour, count] : runs)
        for (int i = 0; i < count; ++i) {
            const uint32_t bgra = 0xFF000000u | colour;
            pixels.insert(pixels.end(), reinterpret_cast<const uint8_t*>(&bgra),
                          reinterpret_cast<const uint8_t*>(&bgra) + 4);
        }
    return pixels;
}

std::array<int, 3> rgb(const uint8_t (&palette)[256][4], int i) {
    return {palette[i][2], palette[i][1], palette[i][0]};
}

TEST(ColourHistogram, RefiningMovesEntriesToTheMeansOfTheirColours) {
    // Two clusters, counted on two histograms and merged: dark reds around (100, 10, 10) weighing
    // 3:1 toward 96, and greys around 200. The palette starts off-centre; a third entry far from
    // everything keeps its place.
    ColourHistogram a, b;
    const std::vector<uint8_t> reds = pixelsOf({{0x600A0A, 30}, {0x700A0A, 10}});
    const std::vector<uint8_t> greys = pixelsOf({{0xC8C8C8, 5}, {0xCACACA, 5}});
    a.add(reds.data(), reds.size() / 4);
    b.add(greys.data(), greys.size() / 4);
    a.merge(b);
    uint8_t palette[256][4] = {};
    auto set = [&](int i, int red, int green, int blue) {
        palette[i][0] = uint8_t(blue);
        palette[i][1] = uint8_t(green);
        palette[i][2] = uint8_t(red);
    };
    set(0, 80, 30, 30);
    set(1, 180, 180, 180);
    set(2, 0, 0, 255);
    a.refine(palette, 3, 2);
    EXPECT_EQ(rgb(palette, 0), (std::array<int, 3>{100, 10, 10}));
    EXPECT_EQ(rgb(palette, 1), (std::array<int, 3>{201, 201, 201}));
    EXPECT_EQ(rgb(palette, 2), (std::array<int, 3>{0, 0, 255}));
    // Entries from `count` on are not touched.
    set(3, 1, 2, 3);
    a.refine(palette, 3, 1);
    EXPECT_EQ(rgb(palette, 3), (std::array<int, 3>{1, 2, 3}));
}

TEST(ColourHistogram, MedianCutShowsTheColoursWithLessErrorTheMoreBoxesItMakes) {
    // Five colours in three clusters: a heavy dark one, a light one, two blues far apart.
    ColourHistogram histogram;
    const std::vector<uint8_t> pixels = pixelsOf(
        {{0x101010, 400}, {0x181818, 400}, {0xE0E0E0, 300}, {0x0000C0, 50}, {0x000040, 50}});
    histogram.add(pixels.data(), pixels.size() / 4);
    uint8_t palette[256][4] = {};
    double previous = -1;
    for (uint32_t boxes = 1; boxes <= 5; ++boxes) {
        ASSERT_EQ(histogram.medianCut(palette, boxes), boxes);
        const double error = histogram.error(palette, boxes);
        if (boxes > 1) {
            EXPECT_LT(error, previous) << boxes;
        }
        previous = error;
    }
    EXPECT_EQ(previous, 0.0); // one box a colour: every entry is its colour
    // One box is the mean of everything, weighted by the pixels.
    ASSERT_EQ(histogram.medianCut(palette, 1), 1u);
    EXPECT_EQ(
        rgb(palette, 0),
        (std::array<int, 3>{(16 * 400 + 24 * 400 + 224 * 300) / 1200,
                            (16 * 400 + 24 * 400 + 224 * 300) / 1200,
                            (16 * 400 + 24 * 400 + 224 * 300 + 192 * 50 + 64 * 50 + 600) / 1200}));
    EXPECT_EQ(histogram.medianCut(palette, 10), 5u); // no more entries than colours
    ColourHistogram empty;
    EXPECT_EQ(empty.medianCut(palette, 10), 0u);
}

} // namespace
} // namespace vp
