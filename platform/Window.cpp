#include "platform/Window.h"

#include "platform/x11/StandaloneToolWindow.h"
#include "platform/x11/WindowManagerPlacement.h"
#include "platform/x11/WindowShadow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

namespace vp {

namespace {

// Qt hands out a number no other registered event type has, so event() can cast to QueuedCommand
// on the type alone.
const QEvent::Type kQueuedType = static_cast<QEvent::Type>(QEvent::registerEventType());

// A posted command.
class QueuedCommand : public QEvent {
public:
    explicit QueuedCommand(int id) : QEvent(kQueuedType), id(id) {}
    int id;
};

QNativeInterface::QX11Application* x11Application() {
    return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

} // namespace

bool WindowsBypassWindowManager() {
    auto* x11 = x11Application();
    return x11 != nullptr && WindowManagerIgnoresPlacement(x11->connection());
}

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

Window::~Window() {
    // The clocks keep timers by the target's address, so they must go before the window does; a
    // later tick would call into a destroyed object.
    processClock().stopTimers(*this);
}

void Window::setTimer(int id, int periodMs) {
    processClock().startTimer(*this, id, periodMs);
}

void Window::killTimer(int id) {
    processClock().stopTimer(*this, id);
}

bool Window::isTimerRunning(int id) const {
    return processClock().isTimerRunning(*this, id);
}

void Window::postCommand(int id) {
    // Qt drops events still queued for an object when it is destroyed.
    QCoreApplication::postEvent(this, new QueuedCommand(id));
}

void Window::setMouseTransparent(bool on) {
    if (isWindow()) {
        // Changing the widget's flag would re-create the native window; the QWindow's does not.
        if (!windowHandle()) {
            // windowHandle() is null until the native window exists, so a window not yet shown
            // needs it created first.
            create();
        }
        windowHandle()->setFlag(Qt::WindowTransparentForInput, on);
    } else {
        setAttribute(Qt::WA_TransparentForMouseEvents, on);
    }
}

void Window::setShape(const QRegion& region) {
    if (region.isEmpty()) {
        clearMask();
    } else {
        setMask(region);
    }
}

void Window::declineShadow() {
    auto* x11 = x11Application();
    if (x11 != nullptr)
        DeclineWindowShadow(x11->connection(), uint32_t(winId()));
}

void Window::makeTopmostToolWindow() {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    // These windows mark and sit beside a region of the screen: where the window manager would
    // put them anywhere but where they ask to be, they keep out of its hands.
    if (WindowsBypassWindowManager())
        flags |= Qt::X11BypassWindowManagerHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_standaloneTool = x11Application() != nullptr;
}

void Window::setVisible(bool visible) {
    auto* x11 = x11Application();
    if (!visible || isVisible() || !m_standaloneTool || !isWindow() || x11 == nullptr) {
        QWidget::setVisible(visible);
        return;
    }
    const auto window = uint32_t(winId()); // Qt's show would make it, but it is needed first
    // The window manager clears a window's state as it withdraws it: said again for each map.
    KeepOffTaskbar(x11->connection(), window);
    MapWithoutTransientHint(x11->connection(), window, [&] { QWidget::setVisible(true); });
}

void Window::showWithoutActivating() {
    // The attribute is set for this one show and then put back, so a later plain show() behaves as
    // before; after makeTopmostToolWindow() it simply stays on.
    const bool had = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, had);
}

std::string Window::text() const {
    return windowTitle().toStdString();
}

void Window::setText(const std::string& textUtf8) {
    setWindowTitle(QString::fromStdString(textUtf8));
    update(); // owner-drawn controls show their text, so a new text means a new picture
}

bool Window::event(QEvent* event) {
    if (event->type() == kQueuedType) {
        onCommand(static_cast<QueuedCommand*>(event)->id);
        return true;
    }
    return QWidget::event(event);
}

void Window::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_eraseColour) {
        // fromRgb ignores the alpha byte, so a plain 0xRRGGBB value such as 0x272727 fills
        // opaquely.
        painter.fillRect(rect(), QColor::fromRgb(static_cast<QRgb>(*m_eraseColour)));
    }
    onPaint(painter);
}

void Window::mousePressEvent(QMouseEvent* event) {
    if (!m_dragByClient || event->button() != Qt::LeftButton || rect().isEmpty()) {
        QWidget::mousePressEvent(event);
        return;
    }
    QWindow* handle = isWindow() ? windowHandle() : nullptr;
    if (handle && handle->startSystemMove()) {
        m_manualMove = false;
    } else {
        // No window manager answers (a bare X server, the offscreen platform), or a child window:
        // keep the pressed spot under the pointer.
        m_manualMove = true;
        m_grabOffset = event->position().toPoint();
    }
    event->accept();
}

void Window::mouseMoveEvent(QMouseEvent* event) {
    if (m_manualMove && (event->buttons() & Qt::LeftButton)) {
        const QPoint global = event->globalPosition().toPoint();
        // move() takes parent coordinates for a child and screen coordinates for a top-level
        // window. With the press at client (10, 5) and the pointer now at global (210, 105), a
        // top-level window is moved to (200, 100).
        const QPoint origin = isWindow() ? global : parentWidget()->mapFromGlobal(global);
        move(origin - m_grabOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void Window::mouseReleaseEvent(QMouseEvent* event) {
    if (m_manualMove && event->button() == Qt::LeftButton) {
        m_manualMove = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace vp
