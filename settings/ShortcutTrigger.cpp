#include "settings/ShortcutTrigger.h"

namespace vp {

namespace {

// The keysym name of the key's unshifted symbol: letters are the lower-case keysyms, and the
// key that types "+" is the one whose plain symbol is "=".
std::string keysymName(int32_t key) {
    const std::string name = KeyNameOf(key);
    if (name.empty())
        return "";
    if (key >= 'A' && key <= 'Z')
        return std::string(1, static_cast<char>(key - 'A' + 'a'));
    if ((key >= '0' && key <= '9') || (key >= 112 && key <= 123))
        return name; // "7", "F9"
    switch (name[0]) {
    case '`':
        return "grave";
    case '-':
        return "minus";
    case '+':
        return "equal";
    case '[':
        return "bracketleft";
    case ']':
        return "bracketright";
    case '\\':
        return "backslash";
    case ':':
        return "semicolon";
    case '\'':
        return "apostrophe";
    case ',':
        return "comma";
    case '.':
        return "period";
    case '/':
        return "slash";
    default:
        return "";
    }
}

} // namespace

std::string ShortcutTrigger(const HotkeySpec& hotkey) {
    return HotkeyText(hotkey, keysymName(hotkey.key));
}

} // namespace vp
