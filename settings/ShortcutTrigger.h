// The hotkey in the form desktops take a shortcut in (the freedesktop shortcut notation the
// global shortcuts portal reads as its preferred trigger): modifiers CTRL, SHIFT and ALT, then the
// key's XKB keysym name, joined by "+", e.g. "CTRL+SHIFT+F9", "ALT+a", "CTRL+bracketleft".
#pragma once

#include "settings/HotkeySpec.h"

#include <string>

namespace vp {

// "" when nothing is set. A key without a row in the table is left out, as HotkeyText does.
std::string ShortcutTrigger(const HotkeySpec& hotkey);

} // namespace vp
