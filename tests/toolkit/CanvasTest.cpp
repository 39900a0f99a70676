/*
 * Checks a CDib built from a CCanvas, both its stored bytes and its stretched drawing, and the
 * CDlgView host with its dark content. The byte test works on plain memory, while the painting
 * tests set up a WindowHarness and compare single pixels of the result.
 */
#include "platform/Window.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/ui/CDib.h"
#include "toolkit/ui/CDlgView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>

namespace vp {
namespace {

using testing::WindowHarness;

TEST(Dib, HeaderAndBottomUpPixelsFromACanvas) {
    CCanvas canvas(3, 2);
    canvas.pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    CDib dib;
    ASSERT_TRUE(dib.build(canvas));
    const CDib::InfoHeader& h = dib.header();
    EXPECT_EQ(h.size, 44u);
    EXPECT_EQ(h.width, 3);
    EXPECT_EQ(h.height, 2);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bitCount, 32);
    EXPECT_EQ(h.compression, 0u);
    // Canvas pixels run from the top row as 0xRRGGBB; the bits run from the bottom row as blue,
    // green, red, 255. So 0xAABBCC, first in the second row, comes out first as CC BB AA FF.
    const std::vector<uint8_t> expected = {
        0xCC, 0xBB, 0xAA, 255, 0xFF, 0xEE, 0xDD, 255, 0x03, 0x02, 0x01, 255, // last canvas row
        0x33, 0x22, 0x11, 255, 0x66, 0x55, 0x44, 255, 0x99, 0x88, 0x77, 255};
    EXPECT_EQ(dib.bits(), expected);

    dib.free();
    EXPECT_TRUE(dib.isEmpty());
    CCanvas shortCanvas(4, 4);
    // Three pixels cannot fill 4 x 4, so build() has to refuse instead of reading past the end.
    shortCanvas.pixels.resize(3);
    EXPECT_FALSE(dib.build(shortCanvas));
    EXPECT_FALSE(dib.build(CCanvas()));
}

TEST(Dib, DrawStretchesTheWholeSourceUpright) {
    WindowHarness harness;
    CCanvas canvas(2, 2);
    canvas.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}; // top row red, green
    CDib dib;
    ASSERT_TRUE(dib.build(canvas));
    QImage target(8, 6, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter painter(&target);
        dib.draw(painter, 8, 6, 2, 2);
    }
    EXPECT_EQ(WindowHarness::pixel(target, 0, 0), 0xFF0000u);
    // Each source pixel covers 4 x 3 target pixels: red ends at (3, 2), green starts at x 4 and
    // blue at y 3.
    EXPECT_EQ(WindowHarness::pixel(target, 3, 2), 0xFF0000u);
    EXPECT_EQ(WindowHarness::pixel(target, 4, 0), 0x00FF00u);
    EXPECT_EQ(WindowHarness::pixel(target, 0, 3), 0x0000FFu);
    EXPECT_EQ(WindowHarness::pixel(target, 7, 5), 0xFFFFFFu);
}

TEST(DlgView, DarkFramelessHostThatTakesNoFocus) {
    WindowHarness harness;
    CDlgView view;
    view.resize(150, 150);
    ASSERT_TRUE(WindowHarness::showAndExpose(&view));
    EXPECT_EQ(view.content()->size(), QSize(100, 100));
    EXPECT_EQ(view.frameShape(), QFrame::NoFrame);
    harness.click(view.content(), QPoint(50, 50));
    EXPECT_FALSE(view.hasFocus());
    EXPECT_FALSE(view.content()->hasFocus());
    const QImage image = WindowHarness::grab(&view);
    EXPECT_EQ(WindowHarness::pixel(image, 50, 50), 0x272727u);
    // The view is larger than its content, and the area around it must be equally dark.
    EXPECT_EQ(WindowHarness::pixel(image, 140, 140), 0x272727u);
}

} // namespace
} // namespace vp
