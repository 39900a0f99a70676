#include "toolkit/ui/CDib.h"

#include <QImage>
#include <QPainter>

namespace vp {

bool CDib::build(const CCanvas& canvas) {
    free();
    if (canvas.width <= 0 || canvas.height <= 0 ||
        canvas.pixels.size() < static_cast<size_t>(canvas.width) * canvas.height) {
        return false;
    }
    m_header.width = canvas.width;
    m_header.height = canvas.height;
    const size_t rowBytes = static_cast<size_t>(canvas.width) * 4;
    m_bits.assign(rowBytes * canvas.height, 255);
    for (int row = 0; row < canvas.height; ++row) {
        // The last canvas row is the first bitmap row.
        const uint32_t* source =
            &canvas.pixels[static_cast<size_t>(canvas.height - 1 - row) * canvas.width];
        uint8_t* target = &m_bits[row * rowBytes];
        for (int x = 0; x < canvas.width; ++x) {
            const uint32_t rgb = source[x];
            target[x * 4 + 0] = static_cast<uint8_t>(rgb);
            target[x * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
            target[x * 4 + 2] = static_cast<uint8_t>(rgb >> 16);
        }
    }
    return true;
}

void CDib::draw(QPainter& painter, int width, int height, int sourceWidth, int sourceHeight) const {
    if (isEmpty()) {
        return;
    }
    // Blue, green, red, fourth byte in memory is what a 32-bit image holds on this machine; the
    // rows are bottom-up, so the picture is flipped back while it is copied.
    const QImage rows(m_bits.data(), m_header.width, m_header.height, m_header.width * 4,
                      QImage::Format_RGB32);
    const QImage upright = rows.mirrored(false, true);
    const QRect source(0, m_header.height - sourceHeight, sourceWidth, sourceHeight);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(0, 0, width, height), upright, source);
    painter.restore();
}

void CDib::free() {
    m_header = InfoHeader{};
    m_bits.clear();
    m_bits.shrink_to_fit();
}

} // namespace vp
