/*
 * Paints a bar in layers and turns pointer events into hover looks, owner callbacks, a dialog
 * command and a delayed tooltip. The owner's public fields are read afresh by paintBar, which
 * onPaint runs on an off-screen image. The first move over an interactive bar starts hovering and,
 * when there is a tip text, a timer; onTimer opens the tip, and leaving or pressing closes it. A
 * press reaches the owner's callback first and the command second, because the callback may
 * destroy the bar.
 */
#include "toolkit/ui/CStaticBar.h"

#include "platform/Desktop.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CTipDlg.h"
#include "toolkit/ui/ControlLayout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace vp {

namespace {

QColor colour(uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u));
}

constexpr uint32_t kDisabledTextColour = 0x646464;

} // namespace

CStaticBar::CStaticBar(QWidget* parent) : Window(parent) {
    // Without tracking, Qt delivers moves only while a button is held, and hovering would never
    // start.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent); // the paint covers everything: nothing to erase
}

CStaticBar::~CStaticBar() {
    delete m_tip.data();
}

CTipDlg* CStaticBar::tooltipWindow() const {
    return m_tip.data();
}

void CStaticBar::setTransparentHit(bool on) {
    m_transparentHit = on;
    setMouseTransparent(on);
}

bool CStaticBar::loadSprite(const std::string& path) {
    spriteImage = QImage(QString::fromStdString(path));
    // Set on failure too, so paintBar then takes the sprite branch: a flat fillColour face with no
    // rim, hover colours or progress strip.
    spriteLoaded = true;
    return !spriteImage.isNull();
}

void CStaticBar::setProgress(float fraction) {
    progress = fraction;
    progressMode = true;
    update();
}

// Sizes come from the image, not the widget. Later layers cover earlier ones: face, progress,
// icon, caption, overlay picture.
void CStaticBar::paintBar(QImage& image) const {
    const int width = image.width(), height = image.height();
    const QRect whole(0, 0, width, height);
    const QRect inner = whole.adjusted(1, 1, -1, -1);
    QPainter painter(&image);

    // The face.
    if (spriteLoaded) {
        painter.fillRect(whole, colour(fillColour));
        // The column and row checks also keep the divisions below from dividing by zero.
        if (!spriteImage.isNull() && spriteColumns > 0 && spriteRows > 0) {
            const int frameWidth = spriteImage.width() / spriteColumns;
            const int frameHeight = spriteImage.height() / spriteRows;
            FrameSize size{static_cast<double>(frameWidth), static_cast<double>(frameHeight)};
            if (fitSprite) {
                size = fitFrame(frameWidth, frameHeight, width, height, fitInset);
            }
            // Frames count along a row first: with 4 columns, frame 5 is column 1 of row 1.
            const int column = frameIndex % spriteColumns, row = frameIndex / spriteColumns;
            const QRectF source(column * frameWidth, row * frameHeight, frameWidth, frameHeight);
            // Truncated so the frame starts on a whole pixel: a 33-wide frame in a bar of 100
            // starts at 33, not 33.5.
            const QRectF target(std::trunc((width - size.width) / 2),
                                std::trunc((height - size.height) / 2), size.width, size.height);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, spriteImage, source);
        }
    } else {
        if (!enabled) {
            // Through onPaint the rim shows the black the image was filled with.
            painter.fillRect(inner, colour(disabledColour)); // the rim stays unpainted
        } else if (!interactive) {
            painter.fillRect(whole, colour(fillColour));
        } else if (hover) {
            painter.fillRect(whole, colour(hoverColour));
            painter.fillRect(inner, colour(hoverFillColour));
        } else {
            painter.fillRect(whole, Qt::black);
            painter.fillRect(inner, colour(fillColour));
        }
        if (progressMode) {
            // A bar 102 wide has 100 inner pixels, so a progress of 0.25 fills 25.
            const int filled = static_cast<int>(static_cast<float>(inner.width()) * progress);
            painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()),
                             colour(progressColour));
        }
    }

    // The icon, square at the left.
    if (hasIcon && !iconImage.isNull()) {
        // At height 30 a 48-pixel icon shrinks to 26 with margin 2, while a 16-pixel one keeps its
        // size with margin 7. The caption then starts at x = height, clear of this square.
        const int side = std::min(iconImage.width(), height - 4);
        const int margin = (height - side) / 2;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(margin, margin, side, side), iconImage);
    }

    // The caption.
    TextStyle style = textStyle;
    // Disabled wins over hover, and the colour stored in textStyle is always replaced.
    if (!enabled) {
        style.colour = kDisabledTextColour;
    } else if (interactive && hover) {
        style.colour = hoverColour;
    } else {
        style.colour = textColour;
    }
    const std::string caption = text();
    if (!caption.empty()) {
        DrawText(painter, caption, style, hasIcon ? height : 0, 0, width, height);
    }

    // The overlay picture, at its natural size in the middle.
    if (showOverlay && !overlayImage.isNull()) {
        painter.drawImage(
            QPoint((width - overlayImage.width()) / 2, (height - overlayImage.height()) / 2),
            overlayImage);
    }
}

void CStaticBar::onPaint(QPainter& painter) {
    if (width() <= 0 || height() <= 0) {
        return;
    }
    // Painted into an image first and shown in one step, so nothing flickers.
    QImage image(size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    paintBar(image);
    painter.drawImage(0, 0, image);
}

void CStaticBar::mouseMoveEvent(QMouseEvent* event) {
    if (onPointerMove) {
        onPointerMove(event->position().toPoint(), event->buttons());
    }
    // Only the move that starts the hover gets in, so further moves don't restart the tooltip
    // delay.
    if (!hover && interactive) {
        hover = true;
        frameIndex = 1;
        update();
        m_leaveRequested = true;
        if (!tooltip.empty()) {
            m_tipStartMs = tickCountMs();
            m_tipPending = true;
            setTimer(kTooltipTimer, kTooltipPeriodMs);
        }
    }
    event->accept();
}

void CStaticBar::leaveEvent(QEvent* event) {
    Window::leaveEvent(event);
    // Only a bar that asked for it hears of the pointer leaving: the one that started hovering.
    if (!m_leaveRequested) {
        return;
    }
    m_leaveRequested = false;
    hover = false;
    // A bar that isn't interactive keeps the frame its owner chose.
    if (interactive) {
        frameIndex = 0;
    }
    update();
    if (onPointerLeave) {
        onPointerLeave();
    }
    closeTooltip();
}

void CStaticBar::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    QPointer<CStaticBar> self(this);
    // Stored before the callback, so onLeftDown can already read it.
    leftPressAt = event->position().toPoint();
    if (onLeftDown) {
        onLeftDown();
    }
    if (!self) {
        return; // the window told of the press destroyed the bar (a tile deleting its work)
    }
    // onLeftDown has run even for a disabled or passive bar; only the command is held back.
    if (!interactive || !enabled) {
        return;
    }
    // Hover stays on, so the tip can't return until the pointer leaves and comes back.
    closeTooltip();
    // The command goes to the dialog under the overlay that hosts the bar, as a click on the
    // control the overlay replaced.
    if (auto* host = dynamic_cast<CNanoWnd*>(parentWidget())) {
        if (auto* target = dynamic_cast<Window*>(host->parentWidget())) {
            target->postCommand(host->commandId);
        }
    }
}

void CStaticBar::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::RightButton) {
        if (onRightUp) {
            onRightUp();
        }
    } else if (event->button() == Qt::LeftButton && onLeftUp) {
        onLeftUp();
    }
}

void CStaticBar::onTimer(int id) {
    if (id != kTooltipTimer || !m_tipPending) {
        return;
    }
    // Checked at each 50 ms tick: 499 ms elapsed is still too early, 500 opens the tip.
    if (tickCountMs() - m_tipStartMs > kTooltipDelayMs) {
        killTimer(kTooltipTimer);
        m_tipPending = false;
        openTooltip();
    }
}

void CStaticBar::openTooltip() {
    delete m_tip.data();
    auto* tip = new CTipDlg(this);
    tip->create();
    // Face, size and weight must match those CTipDlg paints with, or the box won't fit its text.
    // An outline of 80.6 x 11.3 gives a 90 x 21 window.
    const QRectF bounds = MeasureText(tooltip, "宋体", 12, false);
    const int tipWidth = static_cast<int>(bounds.width()) + 10;
    const int tipHeight = static_cast<int>(bounds.height()) + 10;
    const Point at = tooltipPosition(cursorPos(), tipWidth, tipHeight, desktopRect());
    tip->setText(tooltip);
    tip->setGeometry(at.x, at.y, tipWidth, tipHeight);
    tip->showWithoutActivating();
    m_tip = tip;
}

// Handles both stages: a tip still waiting for its delay and one already open.
void CStaticBar::closeTooltip() {
    if (m_tipPending) {
        killTimer(kTooltipTimer);
        m_tipPending = false;
    }
    if (m_tip) {
        // Not deleted at once: the close may come from inside one of the tip's own events.
        m_tip->hide();
        m_tip->deleteLater();
        // Cleared at once, so a new hover or the destructor won't delete a tip already due for
        // deletion.
        m_tip = nullptr;
    }
}

} // namespace vp
