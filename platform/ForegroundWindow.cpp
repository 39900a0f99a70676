/*
 * Answers from the installed query if there is one, with false when Qt does not run on X11, and
 * otherwise by holding the active window against the primary screen in device pixels.
 */
#include "platform/ForegroundWindow.h"

#include "platform/ScreenPixels.h"
#include "platform/x11/ActiveWindow.h"

#include <QGuiApplication>

#include <unistd.h>

namespace vp {

namespace {

// Built on first use, so a query can be installed at any time.
std::function<bool()>& replacement() {
    static std::function<bool()> query;
    return query;
}

} // namespace

bool ForegroundCoversDesktop() {
    if (replacement()) {
        return replacement()();
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false; // no X server to ask (the offscreen platform)
    }
    const Rect screen = PrimaryScreenPixels();
    return ActiveWindowCoversScreen({screen.left, screen.top, screen.right, screen.bottom},
                                    static_cast<int64_t>(::getpid()));
}

void SetForegroundCoversDesktopQuery(std::function<bool()> query) {
    replacement() = std::move(query);
}

} // namespace vp
