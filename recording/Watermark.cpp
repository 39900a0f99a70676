/*
 * Builds a function that paints the sign and an optional logo onto a frame in place. The logo is
 * loaded once, when the decorator is made; each call then flips the frame into a top-down image,
 * paints, and flips it back into the same buffer.
 */
#include "recording/Watermark.h"

#include "toolkit/ui/TextRenderer.h"

#include <QImage>
#include <QPainter>

#include <cstring>
#include <memory>

namespace vp {

namespace {

// Our frames run bottom-up, QImage top-down: rows are swapped in and out around the painting.
void copyFlipped(const uint8_t* from, uint8_t* to, int32_t width, int32_t height) {
    // Rows are packed at 4 bytes a pixel, which matches Format_RGB32 without padding. With a
    // height of 3, row 0 goes to row 2 and row 1 stays.
    const size_t rowBytes = size_t(width) * 4;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(to + size_t(height - 1 - y) * rowBytes, from + size_t(y) * rowBytes, rowBytes);
}

} // namespace

FrameDecorator MakeWatermark(const std::string& sign, const std::string& logoPath) {
    auto logo = std::make_shared<QImage>();
    if (!logo->load(QString::fromStdString(logoPath)))
        logo.reset();
    return [sign, logo](uint8_t* pixels, int32_t width, int32_t height) {
        if (width <= 0 || height <= 0)
            return;
        QImage image(width, height, QImage::Format_RGB32);
        copyFlipped(pixels, image.bits(), width, height);
        {
            // The inner block ends the painter before the pixels are copied back.
            QPainter painter(&image);
            TextStyle style;
            style.face = kCjkSansFace;
            style.size = 16;
            style.renderingHint = 4;
            style.shadow = true;
            style.bold = true;
            style.colour = 0xFFFFFF;
            style.alignment = 0;
            DrawText(painter, sign, style, 0, 0, width, height);
            if (logo)
                painter.drawImage(0, 0, *logo);
        }
        copyFlipped(image.constBits(), pixels, width, height);
    };
}

} // namespace vp
