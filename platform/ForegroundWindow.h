// "Does a full-screen program have the foreground?": the window manager's active window is another
// program's window covering the whole primary screen. The recording toolbar and the recorder panel
// ask it before they place their windows; tests put their own answer in its place.
// User-interface thread only.
#pragma once

#include <functional>

namespace vp {

bool ForegroundCoversDesktop();
// Replaces the answer for tests; an empty function puts the real query back.
void SetForegroundCoversDesktopQuery(std::function<bool()> query);

} // namespace vp
