/*
 * Reads the primary screen and the pointer from Qt and converts both to the program's own geometry
 * types.
 */
#include "platform/Desktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace vp {

Rect desktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // With no screen, a default Rect.
        return {};
    }
    const QRect g = screen->geometry();
    return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
}

Point cursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

} // namespace vp
