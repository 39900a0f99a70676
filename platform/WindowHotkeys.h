// Global hotkeys delivered to our windows: registering a key with modifiers on a window makes
// every press of it, whichever program has the focus, call that window's onHotkey(id) from the
// event loop. One X connection serves the whole process. User-interface thread only.
#pragma once

#include <cstdint>

namespace vp {

class Window;

// False when another X client holds the combination (in any state of Caps Lock and Num Lock),
// the key is not on the keyboard or there is no X display; nothing is then held. Registering an
// id again replaces its key.
bool RegisterWindowHotkey(Window* window, int id, bool ctrl, bool shift, bool alt, int32_t keyCode);
void UnregisterWindowHotkey(Window* window, int id);

} // namespace vp
