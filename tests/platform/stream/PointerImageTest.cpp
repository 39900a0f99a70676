// The pointer drawn over a recorded frame: where its hot spot puts it, what the frame's edges cut
// off, and how its alpha mixes with the frame.
#include "platform/PointerImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace vp {
namespace {

constexpr int32_t kWidth = 8, kHeight = 6;
constexpr uint32_t kGround = 0x204060; // the frame's colour, 0xRRGGBB

std::vector<uint8_t> frame() {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = kGround & 0xFF;
        pixels[i + 1] = (kGround >> 8) & 0xFF;
        pixels[i + 2] = kGround >> 16;
        pixels[i + 3] = 255;
    }
    return pixels;
}

// The pixel at picture coordinates (x, y) of the bottom-up frame, as 0xAARRGGBB.
uint32_t at(const std::vector<uint8_t>& pixels, int32_t x, int32_t y) {
    const uint8_t* p = pixels.data() + (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A 3 x 2 pointer of one premultiplied colour, its hot spot at (1, 1).
PointerImage solid(uint32_t argb) {
    return PointerImage{3, 2, 1, 1, std::vector<uint32_t>(6, argb)};
}

TEST(PointerImage, TheHotSpotSitsAtThePositionAndTheEdgesCutThePointer) {
    struct Case {
        const char* what;
        int32_t x, y;
        std::vector<std::pair<int, int>> covered; // picture pixels the pointer covers
    };
    const Case cases[] = {
        {"inside", 4, 3, {{3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}}},
        {"over the top-left corner", 0, 0, {{0, 0}, {1, 0}}},
        {"hot spot just past the bottom-right corner", 8, 6, {{7, 5}}},
        {"half past the right edge", 7, 5, {{6, 4}, {7, 4}, {6, 5}, {7, 5}}},
        {"beyond the left edge", -2, 3, {}},
        {"far outside", -100000, 100000, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = frame();
        BlendPointer(pixels.data(), kWidth, kHeight, solid(0xFFFF0000), c.x, c.y);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                bool covered = false;
                for (const auto& [cx, cy] : c.covered)
                    covered = covered || (cx == x && cy == y);
                EXPECT_EQ(at(pixels, x, y), covered ? 0xFFFF0000u : (0xFF000000u | kGround))
                    << c.what << " at " << x << "," << y;
            }
    }
}

TEST(PointerImage, PremultipliedAlphaMixesWithTheFrame) {
    struct Case {
        const char* what;
        uint32_t argb;
        uint32_t want; // over kGround (0x20, 0x40, 0x60)
    };
    const Case cases[] = {
        {"opaque white", 0xFFFFFFFF, 0xFFFFFFFF},
        {"transparent", 0x00000000, 0xFF204060},
        {"half black: the shadow", 0x80000000, 0xFF102030},
        // Half-covered white, premultiplied to 0x80: 0x80 + half the ground.
        {"half white", 0x80808080, 0xFF90A0B0},
        // Additive (alpha 0, colour set) brightens the frame as the server shows it.
        {"additive", 0x00101010, 0xFF305070},
        // Not premultiplied, colour above alpha: saturates rather than wraps.
        {"malformed", 0x10FFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = frame();
        BlendPointer(pixels.data(), kWidth, kHeight, solid(c.argb), 4, 3);
        EXPECT_EQ(at(pixels, 4, 3), c.want) << c.what;
        EXPECT_EQ(at(pixels, 0, 0), 0xFF000000u | kGround) << c.what;
    }
}

TEST(PointerImage, APointerWhosePixelsDoNotMatchItsSizeDrawsNothing) {
    for (PointerImage pointer : {PointerImage{3, 2, 0, 0, std::vector<uint32_t>(5, 0xFFFFFFFF)},
                                 PointerImage{0, 0, 0, 0, {}},
                                 PointerImage{-1, 2, 0, 0, std::vector<uint32_t>(2, 0xFFFFFFFF)}}) {
        std::vector<uint8_t> pixels = frame();
        BlendPointer(pixels.data(), kWidth, kHeight, pointer, 1, 1);
        EXPECT_EQ(pixels, frame());
    }
}

} // namespace
} // namespace vp
