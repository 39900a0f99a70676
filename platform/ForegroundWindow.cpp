#include "platform/ForegroundWindow.h"

#include "platform/ScreenPixels.h"
#include "platform/x11/ActiveWindow.h"

#include <unistd.h>

namespace vp {

namespace {

// Built on first use, so a query can be installed at any time.
std::function<bool()>& replacement() {
    static std::function<bool()> query;
    return query;
}

} // namespace

bool ForegroundCoversDesktop(WindowSystem windows) {
    if (replacement()) {
        return replacement()();
    }
    if (windows != WindowSystem::X11) {
        return false;
    }
    // A full-screen program covers the monitor it is on, which need not be the primary one.
    std::vector<ScreenArea> monitors;
    for (const Rect& screen : EveryScreenPixels())
        monitors.push_back({screen.left, screen.top, screen.right, screen.bottom});
    return ActiveWindowCoversScreen(monitors, static_cast<int64_t>(::getpid()));
}

void SetForegroundCoversDesktopQuery(std::function<bool()> query) {
    replacement() = std::move(query);
}

} // namespace vp
