// The copy of a region out of a stream picture: padded rows, red-first layouts, crops and the
// compositor's rotations, into bottom-up blue-green-red-255 rows.
#include "platform/stream/StreamFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp {
namespace {

// Picture pixels named by letters; each letter's colour is distinct in all three channels.
uint32_t rgbOf(char name) {
    const uint32_t n = uint32_t(name - 'a' + 1);
    return (n * 16) << 16 | (n * 16 + 1) << 8 | (n * 16 + 2);
}

constexpr uint8_t kPadding = 0xEE; // what lies between rows and outside the crop

// A buffer of `rows` (letters, top row first) at (x, y) inside a w x h buffer whose rows are
// `stride` bytes, in `format`; everything else is padding.
std::vector<uint8_t> makeBuffer(const std::vector<std::string>& rows, int x, int y, int w, int h,
                                int stride, StreamPixelFormat format) {
    std::vector<uint8_t> bytes(size_t(stride) * size_t(h), kPadding);
    const bool redFirst = format == StreamPixelFormat::RGBx || format == StreamPixelFormat::RGBA;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const uint32_t rgb = rgbOf(rows[r][c]);
            uint8_t* p = bytes.data() + (size_t(y) + r) * size_t(stride) + (size_t(x) + c) * 4;
            const uint8_t red = uint8_t(rgb >> 16), green = uint8_t(rgb >> 8), blue = uint8_t(rgb);
            p[0] = redFirst ? red : blue;
            p[1] = green;
            p[2] = redFirst ? blue : red;
            p[3] = 0x10; // an alpha or filler byte that must not reach the recording
        }
    }
    (void)w;
    return bytes;
}

// Reads a bottom-up copy back as letters, top row first ('.' for black, '?' for anything else).
std::vector<std::string> lettersOf(const std::vector<uint8_t>& out, int w, int h) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = out.data() + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
            const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            char name = rgb == 0 ? '.' : '?';
            for (char c = 'a'; c <= 'z'; ++c) {
                if (rgbOf(c) == rgb)
                    name = c;
            }
            if (p[3] != 255)
                name = '!';
            row += name;
        }
        rows.push_back(row);
    }
    return rows;
}

const std::vector<std::string> kUpright{"abc", "def"};

TEST(CopyStreamRegion, EveryLayoutWithPaddedRowsGivesBottomUpBlueGreenRed) {
    for (StreamPixelFormat format : {StreamPixelFormat::BGRx, StreamPixelFormat::BGRA,
                                     StreamPixelFormat::RGBx, StreamPixelFormat::RGBA}) {
        const std::vector<uint8_t> bytes = makeBuffer(kUpright, 0, 0, 3, 2, 3 * 4 + 8, format);
        StreamBuffer buffer{bytes.data(), 3 * 4 + 8, 3, 2, format, {}, StreamTransform::None};
        std::vector<uint8_t> out;
        ASSERT_TRUE(CopyStreamRegion(buffer, {0, 0, 3, 2}, out)) << int(format);
        ASSERT_EQ(out.size(), size_t(3 * 2 * 4));
        EXPECT_EQ(lettersOf(out, 3, 2), kUpright) << "format " << int(format);
        // The first bytes are the bottom row's first pixel, blue first.
        EXPECT_EQ(out[0], uint8_t(rgbOf('d')));
        EXPECT_EQ(out[2], uint8_t(rgbOf('d') >> 16));
    }
}

TEST(CopyStreamRegion, UndoesEachTransformWithinTheCrop) {
    // The upright picture abc/def as each transform hands it over (rotations counter-clockwise,
    // flipped ones mirrored first), written out by hand.
    struct Case {
        StreamTransform transform;
        std::vector<std::string> buffer;
    };
    const Case cases[] = {
        {StreamTransform::None, {"abc", "def"}},
        {StreamTransform::Rotate90, {"cf", "be", "ad"}},
        {StreamTransform::Rotate180, {"fed", "cba"}},
        {StreamTransform::Rotate270, {"da", "eb", "fc"}},
        {StreamTransform::Flipped, {"cba", "fed"}},
        {StreamTransform::Flipped90, {"ad", "be", "cf"}},
        {StreamTransform::Flipped180, {"def", "abc"}},
        {StreamTransform::Flipped270, {"fc", "eb", "da"}},
    };
    for (const Case& c : cases) {
        const int bw = int(c.buffer[0].size()), bh = int(c.buffer.size());
        // The picture sits at (1, 2) of a larger buffer; the crop meta says where.
        const int w = bw + 3, h = bh + 4, stride = w * 4 + 4;
        const std::vector<uint8_t> bytes =
            makeBuffer(c.buffer, 1, 2, w, h, stride, StreamPixelFormat::BGRx);
        StreamBuffer buffer{
            bytes.data(), stride, w, h, StreamPixelFormat::BGRx, Rect::fromSize(1, 2, bw, bh),
            c.transform};
        int32_t uw = 0, uh = 0;
        ASSERT_TRUE(UprightSize(buffer, uw, uh));
        EXPECT_EQ(uw, 3) << int(c.transform);
        EXPECT_EQ(uh, 2) << int(c.transform);
        std::vector<uint8_t> out;
        ASSERT_TRUE(CopyStreamRegion(buffer, {0, 0, 3, 2}, out));
        EXPECT_EQ(lettersOf(out, 3, 2), kUpright) << "transform " << int(c.transform);
        // A part of the picture lands at its own offset.
        ASSERT_TRUE(CopyStreamRegion(buffer, {1, 1, 3, 2}, out));
        EXPECT_EQ(lettersOf(out, 2, 1), (std::vector<std::string>{"ef"}))
            << "transform " << int(c.transform);
    }
}

TEST(CopyStreamRegion, IsBlackOutsideThePictureAndRefusesWhatItCannotRead) {
    const std::vector<uint8_t> bytes =
        makeBuffer(kUpright, 0, 0, 3, 2, 12, StreamPixelFormat::RGBx);
    StreamBuffer buffer{bytes.data(), 12, 3, 2, StreamPixelFormat::RGBx, {}, StreamTransform::None};
    std::vector<uint8_t> out;
    ASSERT_TRUE(CopyStreamRegion(buffer, {-1, -1, 3, 2}, out));
    EXPECT_EQ(lettersOf(out, 4, 3), (std::vector<std::string>{"....", ".abc", ".def"}));
    ASSERT_TRUE(CopyStreamRegion(buffer, {2, 1, 5, 3}, out));
    EXPECT_EQ(lettersOf(out, 3, 2), (std::vector<std::string>{"f..", "..."}));
    ASSERT_TRUE(CopyStreamRegion(buffer, {10, 10, 12, 11}, out)); // wholly outside
    EXPECT_EQ(lettersOf(out, 2, 1), (std::vector<std::string>{".."}));

    EXPECT_FALSE(CopyStreamRegion(buffer, {1, 1, 1, 2}, out)); // empty region
    StreamBuffer shortRows = buffer;
    shortRows.stride = 8; // less than a row
    EXPECT_FALSE(CopyStreamRegion(shortRows, {0, 0, 1, 1}, out));
    StreamBuffer noData = buffer;
    noData.data = nullptr;
    EXPECT_FALSE(CopyStreamRegion(noData, {0, 0, 1, 1}, out));
    StreamBuffer unknownTurn = buffer;
    unknownTurn.transform = StreamTransform(9);
    EXPECT_FALSE(CopyStreamRegion(unknownTurn, {0, 0, 1, 1}, out));
    // A crop reaching past the buffer is clamped to it.
    StreamBuffer wideCrop = buffer;
    wideCrop.crop = {1, 0, 9, 9};
    int32_t w = 0, h = 0;
    ASSERT_TRUE(UprightSize(wideCrop, w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
}

} // namespace
} // namespace vp
