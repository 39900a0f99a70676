/*
 * Turns an attached overlay into a picture button with a lasting selected state. attach stretches
 * the sheet once into two frames of the control's size, which the bar then draws by frameIndex: 0
 * normal, 1 hovered or selected. The bar resets that index when the pointer leaves, so setSelected
 * and the leave callback share the work of keeping a selected button on frame 1.
 */
#include "toolkit/ui/CSelectButton.h"

#include "platform/Window.h"

#include <QPainter>

#include <algorithm>

namespace vp {

namespace {

constexpr int kFrameCorner = 4; // the rounded corners of the button picture
constexpr uint32_t kSelectedTextColour = 0x83C02E;

} // namespace

bool CSelectButton::attach(Dialog& parent, int id, const QImage& sheet,
                           const std::string& tooltip) {
    if (!attachAsButton(parent, id, "")) {
        return false;
    }
    // Must follow attachAsButton: only then are width() and height() those of the replaced
    // control.
    bar.spriteImage = StretchFrames(sheet, 2, width(), height(), kFrameCorner);
    bar.spriteLoaded = true;
    bar.fillColour = kDarkBackground; // shows around the rounded corners
    bar.tooltip = tooltip;
    // The bar goes back to its normal frame when the pointer leaves; a selected button keeps the
    // hovered one.
    bar.onPointerLeave = [this] {
        // leaveEvent has already put frameIndex back to 0 when it calls this.
        if (m_selected) {
            bar.frameIndex = 1;
            bar.update();
        }
    };
    return true;
}

void CSelectButton::setSelected(bool on) {
    m_selected = on;
    bar.frameIndex = on || bar.hover ? 1 : 0;
    // Shows only while the pointer is elsewhere, as paintBar uses hoverColour for a hovered bar.
    bar.textColour = on ? kSelectedTextColour : 0xFFFFFF;
    bar.update();
}

QImage StretchFrames(const QImage& sheet, int columns, int width, int height, int corner) {
    if (sheet.isNull() || columns <= 0 || width <= 0 || height <= 0) {
        return {};
    }
    QImage out(width * columns, height, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    const int frameWidth = sheet.width() / columns, frameHeight = sheet.height();
    // The halves keep opposite corners from overlapping in a small frame or target. With 20 x 20
    // frames, corner 4 and a 100 x 30 target, c is 4, and the 12 source pixels between the corners
    // spread over 92 across and 22 down.
    const int c = std::min({corner, frameWidth / 2, frameHeight / 2, width / 2, height / 2});
    // Source and target cuts of one frame: corner, middle, corner in each direction.
    const int sx[] = {0, c, frameWidth - c, frameWidth};
    const int sy[] = {0, c, frameHeight - c, frameHeight};
    const int tx[] = {0, c, width - c, width};
    const int ty[] = {0, c, height - c, height};
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int frame = 0; frame < columns; ++frame) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const QRect source(frame * frameWidth + sx[column], sy[row],
                                   sx[column + 1] - sx[column], sy[row + 1] - sy[row]);
                const QRect target(frame * width + tx[column], ty[row], tx[column + 1] - tx[column],
                                   ty[row + 1] - ty[row]);
                if (!source.isEmpty() && !target.isEmpty()) {
                    painter.drawImage(target, sheet, source);
                }
            }
        }
    }
    return out;
}

} // namespace vp
