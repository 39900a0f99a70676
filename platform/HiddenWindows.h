// Whether windows of ours that were just hidden have left the screen, as the display server sees
// it (the window manager's frames included). Asked before a recording takes its first frame, so
// that the program's own windows stay out of it. User-interface thread only.
#pragma once

#include "platform/DesktopSession.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace vp {

// True when none of the widgets shows on the screen any more. Where the windows are not X
// windows (the offscreen platform in tests), hiding them is all there is, and this says so.
bool WindowsLeftScreen(const std::vector<QPointer<QWidget>>& widgets, WindowSystem windows);

} // namespace vp
