// "Does a full-screen program have the foreground?": the window manager's active window is another
// program's window covering a whole monitor, whichever it is on. The recording toolbar and the
// recorder panel ask it before they place their windows; tests put their own answer in its place.
// User-interface thread only.
#pragma once

#include "platform/DesktopSession.h"

#include <functional>

namespace vp {

// Only X windows have an X server to ask; elsewhere (the offscreen platform) the answer is no.
bool ForegroundCoversDesktop(WindowSystem windows);
// Replaces the answer for tests; an empty function puts the real query back.
void SetForegroundCoversDesktopQuery(std::function<bool()> query);

} // namespace vp
