#include "toolkit/ui/CTipDlg.h"

#include "toolkit/ui/TextRenderer.h"

#include <QImage>
#include <QPainter>

namespace vp {

CTipDlg::CTipDlg(QWidget* owner)
    : Dialog(DialogTemplate{kTemplateId, 0, 0, "", {}}, owner,
             Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Shifted to stay on the desktop, the tip may come under the pointer; it must not take the
    // pointer from its bar, which would close it and open it again and again.
    setMouseTransparent(true);
}

void CTipDlg::paintTip(QImage& image) const {
    QPainter painter(&image);
    const QRect whole(0, 0, image.width(), image.height());
    const QRect inner = whole.adjusted(1, 1, -1, -1);
    painter.fillRect(whole, QColor(128, 128, 128));
    painter.fillRect(inner, QColor(233, 233, 249));
    const std::string tip = text();
    if (!tip.empty()) {
        const TextStyle style{"宋体", 12, 0, false, false, 0x000000, 4};
        DrawText(painter, tip, style, inner.left(), inner.top(), inner.right() + 1,
                 inner.bottom() + 1);
    }
}

void CTipDlg::onPaint(QPainter& painter) {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    QImage image(size(), QImage::Format_RGB32);
    paintTip(image);
    painter.drawImage(0, 0, image);
}

} // namespace vp
