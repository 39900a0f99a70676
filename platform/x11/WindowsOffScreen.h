// Whether windows that were just hidden have really left the screen. Unmapping a window under a
// window manager takes two steps: the server unmaps the window at once, but the manager's frame
// around it (which may still show its last picture) goes only when the manager has handled the
// unmap. A window is off the screen when the top-level window that holds it (its own, or the
// manager's frame) is no longer viewable. Its own X connection, opened on first use;
// user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vp {

// True when none of the X windows shows on the screen; a window that no longer exists counts as
// gone. False when the display cannot be reached (nothing is known).
bool WindowsOffScreen(const std::vector<uint32_t>& windows, const std::string& display = {});

} // namespace vp
