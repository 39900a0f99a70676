/*
 * Condenses pixels into bins that hold a count and channel sums, then makes and judges palettes
 * from the bins' means, so that this work does not grow with the number of pixels. add and merge
 * fill the bins; medianCut builds a palette from nothing, refine improves one that exists, and
 * error measures one. These last three leave the bins unchanged. Palette entries are ordered blue,
 * green, red, while NearestColour::find takes red, green, blue.
 */
#include "gifmaking/ColourHistogram.h"

#include "gifmaking/NearestColour.h"

#include <algorithm>
#include <cstring>

namespace vp {

ColourHistogram::ColourHistogram() : m_bins(32768) {}

void ColourHistogram::add(const uint8_t* pixels, size_t count) {
    // Runs of one colour are common on screens: each run is added once.
    uint32_t previous = 0;
    // Zero means that no colour is pending, so a first black pixel is not mistaken for a
    // continuation of the initial previous value.
    uint64_t run = 0;
    auto flush = [&] {
        if (run == 0)
            return;
        const uint32_t blue = previous & 0xFF, green = (previous >> 8) & 0xFF,
                       red = (previous >> 16) & 0xFF;
        // Red 200, green 100, blue 50 fall into bin 25 << 10 | 12 << 5 | 6 = 25990. The sums take
        // the full 8-bit values, so the mean keeps what the index drops.
        Bin& bin = m_bins[(red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)];
        bin.pixels += run;
        bin.blue += blue * run;
        bin.green += green * run;
        bin.red += red * run;
    };
    for (size_t i = 0; i < count; ++i) {
        uint32_t colour;
        std::memcpy(&colour, pixels + i * 4, 4);
        // Pixels that differ only in the fourth byte count as one colour.
        colour &= 0xFFFFFF;
        if (colour == previous && run > 0) {
            ++run;
            continue;
        }
        flush();
        previous = colour;
        run = 1;
    }
    // The last run is still pending when the loop ends.
    flush();
}

// Every histogram has the same number of bins, and integer sums give the same result in whatever
// order histograms are merged.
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
        // Built anew each round, because the previous round moved the entries it searches.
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
            // Besides keeping the entry, this avoids a division by zero below.
            if (sum.pixels == 0)
                continue;
            // Adding half the divisor rounds to nearest: a sum of 1007 over 10 pixels gives 101,
            // where plain division gives 100.
            palette[i][0] = uint8_t((sum.blue + sum.pixels / 2) / sum.pixels);
            palette[i][1] = uint8_t((sum.green + sum.pixels / 2) / sum.pixels);
            palette[i][2] = uint8_t((sum.red + sum.pixels / 2) / sum.pixels);
        }
    }
}

double ColourHistogram::error(const uint8_t (&palette)[256][4], uint32_t count) const {
    if (count == 0)
        return 0;
    NearestColour nearest(palette, count);
    double sum = 0;
    for (const Bin& bin : m_bins) {
        if (bin.pixels == 0)
            continue;
        // The search takes the mean cut to whole numbers, but the distance is measured from the
        // exact mean.
        const double blue = double(bin.blue) / double(bin.pixels),
                     green = double(bin.green) / double(bin.pixels),
                     red = double(bin.red) / double(bin.pixels);
        const uint8_t* entry = palette[nearest.find(int(red), int(green), int(blue))];
        const double db = blue - entry[0], dg = green - entry[1], dr = red - entry[2];
        sum += double(bin.pixels) * (db * db + dg * dg + dr * dr);
    }
    return sum;
}

namespace {

struct Point {
    double channel[3]; // blue, green, red: the bin's mean
    uint64_t pixels;
};

// A half-open range of medianCut's point list. The boxes never overlap, so sorting the points of
// one leaves the others intact.
struct Box {
    size_t begin, end;
    int axis = 0;     // the channel of the largest spread
    double error = 0; // squared error around the mean, summed over the pixels
    double mean[3] = {};
};

// Gets each channel's squared error in one pass, as the weighted sum of squares minus the squared
// sum over the weight. Two single pixels at 10 and 20 give 500 - 900 / 2 = 50, which is 25 + 25
// around the mean of 15.
void measure(const std::vector<Point>& points, Box& box) {
    double sum[3] = {}, squares[3] = {};
    double pixels = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        const double weight = double(points[i].pixels);
        pixels += weight;
        for (int c = 0; c < 3; ++c) {
            sum[c] += weight * points[i].channel[c];
            squares[c] += weight * points[i].channel[c] * points[i].channel[c];
        }
    }
    box.error = 0;
    double widest = -1;
    for (int c = 0; c < 3; ++c) {
        box.mean[c] = pixels > 0 ? sum[c] / pixels : 0;
        const double spread = squares[c] - (pixels > 0 ? sum[c] * sum[c] / pixels : 0);
        box.error += spread;
        if (spread > widest) {
            widest = spread;
            box.axis = c;
        }
    }
}

} // namespace

// Works on whole bins, so there are never more entries than occupied bins. `most` must not exceed
// 256, the size of the palette; entries past the returned count are not written.
uint32_t ColourHistogram::medianCut(uint8_t (&palette)[256][4], uint32_t most) const {
    std::vector<Point> points;
    for (const Bin& bin : m_bins)
        if (bin.pixels > 0)
            points.push_back(
                {{double(bin.blue) / double(bin.pixels), double(bin.green) / double(bin.pixels),
                  double(bin.red) / double(bin.pixels)},
                 bin.pixels});
    if (points.empty() || most == 0)
        return 0;
    std::vector<Box> boxes{Box{0, points.size()}};
    measure(points, boxes[0]);
    while (boxes.size() < most) {
        // A box with a single point cannot be split, so it ranks as -1, behind boxes that still
        // have an error to reduce.
        auto largest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return (a.end - a.begin < 2 ? -1.0 : a.error) < (b.end - b.begin < 2 ? -1.0 : b.error);
        });
        if (largest->end - largest->begin < 2 || largest->error <= 0)
            break;
        Box box = *largest;
        const int axis = box.axis;
        std::sort(
            points.begin() + long(box.begin), points.begin() + long(box.end),
            [axis](const Point& a, const Point& b) { return a.channel[axis] < b.channel[axis]; });
        uint64_t total = 0, below = 0;
        for (size_t i = box.begin; i < box.end; ++i)
            total += points[i].pixels;
        size_t split = box.begin + 1;
        // Stops at the point where half the pixels are reached: weights 1, 1, 6, 2 split after the
        // third, as 8 x 2 >= 10. The bound keeps the last point out of the low box, so weights 1,
        // 1, 8 split after the second and neither half is empty.
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            below += points[i].pixels;
            split = i + 1;
            if (below * 2 >= total)
                break;
        }
        Box low{box.begin, split}, high{split, box.end};
        measure(points, low);
        measure(points, high);
        *largest = low;
        // Appending may move the boxes and invalidate `largest`, so the low half has to be stored
        // through it first.
        boxes.push_back(high);
    }
    for (size_t i = 0; i < boxes.size(); ++i)
        for (int c = 0; c < 3; ++c)
            palette[i][c] = uint8_t(std::clamp(boxes[i].mean[c] + 0.5, 0.0, 255.0));
    for (size_t i = 0; i < boxes.size(); ++i)
        palette[i][3] = 0;
    return uint32_t(boxes.size());
}

} // namespace vp
