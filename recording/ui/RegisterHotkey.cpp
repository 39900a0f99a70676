/*
 * Swaps the key grab held under one window and id, keeping the spec's flags in step with the
 * platform.
 */
#include "recording/ui/RegisterHotkey.h"

#include "platform/WindowHotkeys.h"

namespace vp {

bool RegisterHotkey(HotkeySpec& hotkey, Window* window, uint8_t ctrl, uint8_t alt, uint8_t shift,
                    int32_t key, int id) {
    // The old grab is released by id, so this comes before the same id is registered again.
    if (hotkey.registered) {
        UnregisterWindowHotkey(window, id);
        hotkey.registered = 0;
    }
    hotkey.failed = 0;
    hotkey.ctrl = ctrl;
    hotkey.alt = alt;
    hotkey.shift = shift;
    hotkey.key = key;
    if (!hotkey.isSet())
        return true;
    if (!RegisterWindowHotkey(window, id, ctrl != 0, shift != 0, alt != 0, key)) {
        hotkey.failed = 1;
        return false;
    }
    hotkey.registered = 1;
    return true;
}

} // namespace vp
