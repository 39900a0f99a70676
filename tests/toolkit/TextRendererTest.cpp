/*
 * Checks text drawing by looking at pixels. Most cases build a style, paint a string into a small
 * picture, then take the bounding rectangle of the pixels that pass a colour test and compare it
 * with the text box, with the measured outline or with a second colour's rectangle. The font cases
 * also ask Qt which installed family a requested face resolves to, so they depend on the machine's
 * CJK fonts.
 */
#include "toolkit/ui/TextRenderer.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace vp {
namespace {

// 200 by 80, inside a 240 by 100 picture: the margin left around it lets ink that strays out of
// the box still be found.
constexpr int kLeft = 20, kTop = 10, kRight = 220, kBottom = 90; // the box of every case

QImage render(const TextStyle& style, std::string_view text, QColor ground = Qt::black) {
    QImage image(240, 100, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    DrawText(painter, text, style, kLeft, kTop, kRight, kBottom);
    return image;
}

// The smallest rectangle holding every pixel for which `ink` holds.
QRect inkBounds(const QImage& image, const std::function<bool(QRgb)>& ink) {
    // Starts null, and uniting with a null rectangle gives the other one, so no matching pixel
    // leaves the result empty.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool bright(QRgb pixel) {
    // On the black ground this drops the faint half of antialiased edges, one reason the placement
    // checks need a tolerance.
    return qRed(pixel) > 128 || qGreen(pixel) > 128 || qBlue(pixel) > 128;
}

TextStyle style(int alignment, bool shadow = false) {
    TextStyle s;
    s.face = "微软雅黑";
    s.size = 20;
    s.renderingHint = 4;
    s.bold = true;
    s.shadow = shadow;
    s.colour = 0xFFFFFF;
    s.alignment = alignment;
    return s;
}

constexpr char kText[] = "HIXE"; // no descenders, so the outline is the ink

TEST(TextRenderer, NinePlacementsPutTheOutlineWhereTheTableSays) {
    const QRectF b = MeasureText(kText, "微软雅黑", 20, true);
    ASSERT_GT(b.width(), 20);
    ASSERT_GT(b.height(), 10);
    // The box less one pixel per side: x0 = 21, y0 = 11, w = 198, h = 78. An outline 60 wide is
    // then centred at 21 + 138 / 2 = 90.
    const double x0 = kLeft + 1, y0 = kTop + 1, w = kRight - kLeft - 2, h = kBottom - kTop - 2;
    // Where the outline's top-left corner lands for each alignment.
    const double left = x0 + 1, centre = x0 + (w - b.width()) / 2, right = x0 + w - b.width() - 1;
    const double top = y0 + 1, middle = y0 + (h - b.height()) / 2, bottom = y0 + h - b.height() - 1;
    // Row by row from the top, three columns each. Entries 0 and 3 break the pattern by adding the
    // outline's own offset, once and twice.
    const QPointF expected[9] = {
        {x0 + b.x(), y0 + b.y()}, {centre, top},   {right, top},   {x0 + 2 * b.x() + 1, middle},
        {centre, middle},         {right, middle}, {left, bottom}, {centre, bottom},
        {right, bottom}};
    for (int alignment = 0; alignment < 9; ++alignment) {
        QRect ink = inkBounds(render(style(alignment), kText), bright);
        ASSERT_FALSE(ink.isEmpty()) << alignment;
        EXPECT_NEAR(ink.left(), expected[alignment].x(), 1.5) << "alignment " << alignment;
        EXPECT_NEAR(ink.top(), expected[alignment].y(), 1.5) << "alignment " << alignment;
        EXPECT_NEAR(ink.width(), b.width(), 2.5) << "alignment " << alignment;
    }
}

TEST(TextRenderer, CentredTextSitsInTheMiddleOfTheBox) {
    QRect ink = inkBounds(render(style(4), kText), bright);
    const QPointF boxCentre((kLeft + kRight) / 2.0, (kTop + kBottom) / 2.0);
    EXPECT_NEAR(ink.left() + ink.width() / 2.0, boxCentre.x(), 1.5);
    EXPECT_NEAR(ink.top() + ink.height() / 2.0, boxCentre.y(), 1.5);
}

TEST(TextRenderer, ShadowIsABlackCopyOnePixelRightAndDown) {
    TextStyle red = style(0, true);
    red.colour = 0xFF0000;
    // White ground, since a black shadow could not be told from the default black one.
    QImage image = render(red, kText, Qt::white);
    auto isRed = [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80; };
    auto isBlack = [](QRgb p) { return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60; };
    QRect text = inkBounds(image, isRed), shadow = inkBounds(image, isBlack);
    ASSERT_FALSE(text.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    // The copy sticks out past the text only on the right and bottom, so those edges are compared.
    EXPECT_EQ(shadow.right(), text.right() + 1);
    EXPECT_EQ(shadow.bottom(), text.bottom() + 1);

    QImage plain = render(style(0), kText, Qt::white);
    EXPECT_TRUE(inkBounds(plain, isBlack).isEmpty()); // white text, no shadow: nothing black
}

TEST(TextRenderer, ChineseFacesFallBackToAnInstalledCjkFont) {
    for (const char* face : {"微软雅黑", "宋体", kCjkSansFace}) {
        QFont font = TextFont(face, 16, false);
        QFontMetrics metrics(font);
        // U+5F55 is 录, the first character measured below.
        EXPECT_TRUE(metrics.inFont(QChar(0x5F55)))
            << face << " -> " << QFontInfo(font).family().toStdString();
        // QFontInfo reports the family really matched, where the QFont would only repeat the one
        // requested.
        EXPECT_TRUE(QFontInfo(font).family().contains("CJK"))
            << QFontInfo(font).family().toStdString();
    }
    QRectF measured = MeasureText("录制", "宋体", 16, false);
    EXPECT_GT(measured.width(), 20); // two full-width glyphs
    QRect ink = inkBounds(render(style(4), "录制"), bright);
    EXPECT_GT(ink.width(), 30);
}

// The watermark (bold) and the picker's info box (regular) are drawn in the CJK sans.
TEST(TextRenderer, TheSansFacesComeOutInTheCjkSansBoldOrNot) {
    for (const char* face : {"微软雅黑", kCjkSansFace}) {
        for (bool bold : {false, true}) {
            const QFont font = TextFont(face, 16, bold);
            // Stricter than the fallback case: the exact family, in both weights.
            EXPECT_EQ(QFontInfo(font).family().toStdString(), kCjkSansFace) << face << bold;
        }
    }
}

TEST(TextRenderer, EmptyTextDrawsNothing) {
    EXPECT_TRUE(inkBounds(render(style(4, true), ""), bright).isEmpty());
    // Empty means no width or no height, so a line height alone would still pass.
    EXPECT_TRUE(MeasureText("", "宋体", 12, false).isEmpty());
}

} // namespace
} // namespace vp
