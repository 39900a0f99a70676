/*
 * Gathers the native ids of the widgets that still exist and puts them to the display server in
 * one question.
 */
#include "platform/HiddenWindows.h"

#include "platform/x11/WindowsOffScreen.h"

namespace vp {

bool WindowsLeftScreen(const std::vector<QPointer<QWidget>>& widgets, WindowSystem windows) {
    if (windows != WindowSystem::X11)
        return true;
    std::vector<uint32_t> ids;
    // winId() would create a missing native window, so widgets without one are skipped.
    for (const QPointer<QWidget>& widget : widgets)
        if (widget && widget->testAttribute(Qt::WA_WState_Created))
            ids.push_back(static_cast<uint32_t>(widget->winId()));
    return ids.empty() || WindowsOffScreen(ids);
}

} // namespace vp
