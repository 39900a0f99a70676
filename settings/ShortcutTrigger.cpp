#include "settings/ShortcutTrigger.h"

namespace vp {

namespace {

// The keysym name of the key's unshifted symbol: letters are the lower-case keysyms, and the
// key that types "+" is the one whose plain symbol is "=".
std::string keysymName(int32_t key) {
    if (KeyNameOf(key).empty())
        return "";
    if (key >= 'A' && key <= 'Z')
        return std::string(1, static_cast<char>(key - 'A' + 'a'));
    if ((key >= '0' && key <= '9') || (key >= 112 && key <= 123))
        return KeyNameOf(key); // "7", "F9"
    switch (KeyNameOf(key)[0]) {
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
    std::string trigger;
    const auto append = [&trigger](const std::string& part) {
        if (part.empty())
            return;
        trigger += trigger.empty() ? part : "+" + part;
    };
    if (hotkey.ctrl)
        append("CTRL");
    if (hotkey.shift)
        append("SHIFT");
    if (hotkey.alt)
        append("ALT");
    append(keysymName(hotkey.key));
    return trigger;
}

} // namespace vp
