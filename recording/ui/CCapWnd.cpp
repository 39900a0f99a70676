#include "recording/ui/CCapWnd.h"

#include "platform/Desktop.h"
#include "platform/Resources.h"
#include "platform/ScreenPixels.h"
#include "recording/ui/CRecorderDlg.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QRegion>
#include <QTimer>

#include <algorithm>

namespace vp {

namespace {

QRect toQRect(const Rect& r) {
    return {r.left, r.top, r.width(), r.height()};
}

} // namespace

CCapWnd::CCapWnd() {
    CCanvas red(1, 1, kRecordingColour);
    m_red.build(red);
    CCanvas amber(1, 1, kPausedColour);
    m_amber.build(amber);
}

CCapWnd::~CCapWnd() = default;

void CCapWnd::Create() {
    makeTopmostToolWindow();
    // Out of the window manager's hands under XWayland, nobody cuts the ring's shape out of the
    // window's picture: the inside is then see-through pixels of its own.
    if (windowFlags().testFlag(Qt::X11BypassWindowManagerHint))
        setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString());
    setMouseTracking(true);
    m_cursorNwSe = loadCursorResource(kCursorNwSe);
    m_cursorNeSw = loadCursorResource(kCursorNeSw);
    const Rect desktop = desktopRect();
    setGeometry(desktop.left + (desktop.width() - 20) / 2,
                desktop.top + (desktop.height() - 20) / 2, 20, 20);
    m_placeAt = geometry();
    winId(); // the native window exists from now on, so its input can be switched while hidden
    declineShadow(); // a compositor's shadow would darken the recorded picture's edges
    editable = 1;
}

void CCapWnd::SetRecording(bool on) {
    m_resizeCorner = FrameHit::Transparent;
    if (on) {
        editable = 0;
        transparent = 1;
        setMouseTransparent(true);
    } else {
        editable = 1;
        transparent = 0;
        setMouseTransparent(false);
    }
    updatePointerWatch();
    if (onRecordingChanged)
        onRecordingChanged(on);
}

void CCapWnd::CancelTransparent() {
    if (transparent == 1) {
        transparent = 0;
        setMouseTransparent(false);
        updatePointerWatch();
    }
}

void CCapWnd::makeTransparent() {
    transparent = 1;
    unsetCursor();
    setMouseTransparent(true);
    updatePointerWatch();
}

void CCapWnd::updatePointerWatch() {
    const bool run = transparent == 1 && editable == 1 && !isHidden();
    if (run && !m_pointerWatch.isRunning()) {
        m_pointerWatch.start(kPointerWatchPeriodMs);
    } else if (!run && m_pointerWatch.isRunning()) {
        m_pointerWatch.stop();
    }
}

Rect CCapWnd::windowRect() const {
    const QRect g = geometry();
    return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
}

Rect CCapWnd::WindowRectPixels() const {
    if (geometry() == m_pixelRectGeometry && !m_pixelRect.isEmpty()) {
        return m_pixelRect;
    }
    // The inside is converted, not the window, so that the ring (border-wide in logical pixels)
    // stays outside the recorded pixels on a scaled screen too.
    const Rect inside = ShrinkByBorders(windowRect(), borders());
    return GrowByBorders(DevicePixelsOf(toQRect(inside)), borders());
}

void CCapWnd::MoveWindowPixels(const Rect& r) {
    m_resizeCorner = FrameHit::Transparent;
    setMinimumSize(0, 0); // a corner drag's minimum does not bind the program
    const QRect inside = LogicalOf(ShrinkByBorders(r, borders()));
    m_placeAt = toQRect(GrowByBorders(
        Rect::fromSize(inside.x(), inside.y(), inside.width(), inside.height()), borders()));
    m_placeRetries = kPlaceRetries;
    setGeometry(m_placeAt);
    m_pixelRect = r;
    m_pixelRectGeometry = m_placeAt;
    // A hidden window hears of its new geometry only when shown; the ring and the toolbar follow
    // now.
    updateShape();
    placeToolbar();
}

Rect CCapWnd::RecordingRegion() const {
    return ShrinkByBorders(WindowRectPixels(), borders());
}

FrameHit CCapWnd::HitTest(QPoint global) {
    const FrameHit hit =
        FrameHitTest(windowRect(), {global.x(), global.y()}, kCornerSize, editable == 1);
    switch (hit) {
    case FrameHit::TopLeft:
    case FrameHit::BottomRight:
        CancelTransparent();
        setCursor(m_cursorNwSe);
        break;
    case FrameHit::TopRight:
    case FrameHit::BottomLeft:
        CancelTransparent();
        setCursor(m_cursorNeSw);
        break;
    case FrameHit::Transparent:
        makeTransparent();
        break;
    }
    return hit;
}

void CCapWnd::watchPointer() {
    const Point p = cursorPos();
    if (InCornerSquare(windowRect(), p, kCornerSize)) {
        CancelTransparent();
    }
}

void CCapWnd::onPaint(QPainter& painter) {
    (m_paused ? m_amber : m_red).draw(painter, width(), height(), 1, 1);
}

void CCapWnd::SetPaused(bool on) {
    if (m_paused == on)
        return;
    m_paused = on;
    update();
}

bool CCapWnd::event(QEvent* event) {
    if (event->type() == QEvent::Enter && m_resizeCorner == FrameHit::Transparent) {
        HitTest(static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
    }
    return Window::event(event);
}

void CCapWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const FrameHit corner =
        event->button() == Qt::LeftButton ? HitTest(global) : FrameHit::Transparent;
    if (corner == FrameHit::Transparent) {
        event->ignore();
        return;
    }
    event->accept();
    // A frame already smaller than the minimum (a small picked region) cannot be made smaller.
    m_resizeMinimum = QSize(std::min(width(), kMinWidth), std::min(height(), kMinHeight));
    setMinimumSize(m_resizeMinimum);
    // The frame follows the pointer itself until the button is released (the press grabs the
    // pointer for it): the window manager's interactive resize, which openbox accepts for this
    // borderless tool window, never followed the pointer.
    m_placeAt = QRect();
    m_resizeCorner = corner;
    m_resizeStart = windowRect();
    m_resizePress = global;
}

void CCapWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    if (m_resizeCorner != FrameHit::Transparent) {
        if (event->buttons() & Qt::LeftButton) {
            const QPoint moved = global - m_resizePress;
            setGeometry(toQRect(DragCorner(m_resizeStart, m_resizeCorner, {moved.x(), moved.y()},
                                           m_resizeMinimum.width(), m_resizeMinimum.height())));
        }
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        HitTest(global);
    }
    event->accept();
}

void CCapWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (m_resizeCorner != FrameHit::Transparent && event->button() == Qt::LeftButton) {
        m_resizeCorner = FrameHit::Transparent;
        m_placeAt = geometry(); // the user's size is the frame's place from now on
    }
    event->accept();
}

void CCapWnd::moveEvent(QMoveEvent* event) {
    Window::moveEvent(event);
    keepPlace();
    placeToolbar();
}

void CCapWnd::resizeEvent(QResizeEvent* event) {
    Window::resizeEvent(event);
    keepPlace();
    updateShape();
    placeToolbar();
}

void CCapWnd::updateShape() {
    const QRegion outer(rect());
    const Rect inside = ShrinkByBorders(Rect::fromSize(0, 0, width(), height()), borders());
    setShape(inside.isEmpty() ? outer : outer - QRegion(toQRect(inside)));
    update();
}

void CCapWnd::showEvent(QShowEvent* event) {
    Window::showEvent(event);
    m_placeRetries = kPlaceRetries;
    updatePointerWatch();
}

void CCapWnd::keepPlace() {
    // A window manager may place a newly shown window where it likes; the frame marks a region of
    // the screen, so it goes back where the program put it. A few tries only: a window manager
    // that insists wins.
    if (m_placeRetries > 0 && !m_placeAt.isNull() && geometry() != m_placeAt &&
        m_resizeCorner == FrameHit::Transparent) {
        --m_placeRetries;
        QTimer::singleShot(0, this, [this] {
            if (!m_placeAt.isNull() && geometry() != m_placeAt) {
                setGeometry(m_placeAt);
            }
        });
    }
}

void CCapWnd::hideEvent(QHideEvent* event) {
    Window::hideEvent(event);
    updatePointerWatch();
}

void CCapWnd::placeToolbar() {
    if (m_toolbar) {
        m_toolbar->PlaceToolbar();
    }
}

} // namespace vp
