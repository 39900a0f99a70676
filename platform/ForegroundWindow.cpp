#include "platform/ForegroundWindow.h"

#include "platform/ScreenPixels.h"
#include "platform/x11/ActiveWindow.h"

#include <unistd.h>

namespace vp {

namespace {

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
    const Rect screen = PrimaryScreenPixels();
    return ActiveWindowCoversScreen({screen.left, screen.top, screen.right, screen.bottom},
                                    static_cast<int64_t>(::getpid()));
}

void SetForegroundCoversDesktopQuery(std::function<bool()> query) {
    replacement() = std::move(query);
}

} // namespace vp
