/*
 * A click-through box painted from one stored number, so each further second needs only a new
 * value, a new position and a repaint.
 */
#include "recording/ui/CCountdownWnd.h"

#include "platform/ScreenPixels.h"

#include <QFont>
#include <QPainter>

namespace vp {

CCountdownWnd::CCountdownWnd()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kSide, kSide);
}

void CCountdownWnd::ShowSeconds(int32_t seconds, const Rect& region) {
    m_seconds = seconds;
    // The region is in X pixels; the window is placed in logical pixels.
    const QPoint centre = LogicalOf(region).center();
    // Half the side comes off the centre to give the corner: a centre of (500, 400) puts the
    // window at (420, 320).
    move(centre.x() - kSide / 2, centre.y() - kSide / 2);
    // Moving a visible window need not repaint it, so the new number asks for it.
    update();
    show();
}

void CCountdownWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(40, 40, 40));
    QFont font = painter.font();
    font.setPixelSize(kSide * 3 / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_seconds));
}

} // namespace vp
