// The start/stop hotkey's registration on the recording toolbar's window: replaces whatever the
// live HotkeySpec held and keeps its registered and failed flags. User-interface thread only.
#pragma once

#include "settings/HotkeySpec.h"

namespace vp {

class Window;

// Drops the current registration, stores the new parts, and registers kHotkeyId on the window
// when any part is set. True when nothing is set or the key was registered; false (failed set)
// when the platform refused it. The pause hotkey goes through here with kPauseHotkeyId.
bool RegisterHotkey(HotkeySpec& hotkey, Window* window, uint8_t ctrl, uint8_t alt, uint8_t shift,
                    int32_t key, int id = kHotkeyId);

} // namespace vp
