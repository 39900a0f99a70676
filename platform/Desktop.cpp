/*
 * Reads Qt's screens and pointer and converts them to the program's Rect and Point, asking Qt
 * afresh on each call so that no old layout is kept.
 */
#include "platform/Desktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace vp {

Rect desktopRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return {};
    }
    const QRect g = screen->geometry();
    return Rect::fromSize(g.x(), g.y(), g.width(), g.height());
}

std::vector<Rect> everyScreenRect() {
    std::vector<Rect> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        const QRect g = primary->geometry();
        screens.push_back(Rect::fromSize(g.x(), g.y(), g.width(), g.height()));
    }
    // The primary is already in front, so it is skipped here by pointer; without one, the null
    // matches no screen and each is added.
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            const QRect g = screen->geometry();
            screens.push_back(Rect::fromSize(g.x(), g.y(), g.width(), g.height()));
        }
    }
    return screens;
}

Point cursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

} // namespace vp
