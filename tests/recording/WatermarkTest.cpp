// The watermark painted into prepared frames: the sign in white at the top-left, the logo over it.
#include "recording/Watermark.h"
#include "tests/support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace vp {
namespace {

constexpr int kWidth = 480, kHeight = 270;

// Counts white pixels of a bottom-up frame inside picture rows [top, bottom).
int whiteIn(const std::vector<uint8_t>& pixels, int top, int bottom, int left, int right) {
    int white = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t* p = pixels.data() + (size_t(kHeight - 1 - y) * kWidth + x) * 4;
            white += p[0] > 240 && p[1] > 240 && p[2] > 240;
        }
    return white;
}

TEST(Watermark, DrawsTheSignWhiteAtTheTopLeftOfTheUprightPicture) {
    testing::TempDir dir; // no logo.png here
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4, 0);
    FrameDecorator decorate = MakeWatermark("Vorplex 录制");
    decorate(frame.data(), kWidth, kHeight);
    EXPECT_GT(whiteIn(frame, 0, 26, 0, 160), 40);
    EXPECT_EQ(whiteIn(frame, 30, kHeight, 0, kWidth), 0); // rows not flipped, nothing elsewhere
    EXPECT_EQ(whiteIn(frame, 0, kHeight, 200, kWidth), 0);
}

TEST(Watermark, DrawsTheLogoOverTheTextAtTheOrigin) {
    testing::TempDir dir;
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 0));
    logo.setPixelColor(0, 3, QColor(0, 0, 255)); // bottom-left marks the orientation
    ASSERT_TRUE(logo.save("logo.png"));
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 4, 0);
    MakeWatermark("W")(frame.data(), kWidth, kHeight);
    auto at = [&](int x, int y) {
        const uint8_t* p = frame.data() + (size_t(kHeight - 1 - y) * kWidth + x) * 4;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(at(1, 0), 0xFF0000u);
    EXPECT_EQ(at(7, 3), 0xFF0000u);
    EXPECT_EQ(at(0, 3), 0x0000FFu);
    EXPECT_EQ(at(8, 30), 0u);
}

} // namespace
} // namespace vp
