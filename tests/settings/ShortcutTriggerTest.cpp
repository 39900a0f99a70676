/*
 * Checks the text ShortcutTrigger() makes from a hotkey: modifiers in the order CTRL, SHIFT, ALT,
 * then the key's name, joined by "+". One test compares chosen hotkeys with exact strings, and the
 * other walks KeyNameTable() so that a key added there without a trigger name is noticed.
 */
#include "settings/ShortcutTrigger.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

// Fills a HotkeySpec field by field; the modifiers are 0 or 1 in these tests, and key 0 means no
// key.
HotkeySpec hotkey(uint8_t ctrl, uint8_t shift, uint8_t alt, int32_t key) {
    HotkeySpec wanted;
    wanted.ctrl = ctrl;
    wanted.shift = shift;
    wanted.alt = alt;
    wanted.key = key;
    return wanted;
}

TEST(ShortcutTrigger, ModifiersThenTheKeysUnshiftedKeysymName) {
    const struct {
        HotkeySpec hotkey;
        const char* trigger;
    } cases[] = {
        {hotkey(0, 0, 0, kKeyF9), "F9"},
        {hotkey(1, 1, 0, kKeyF9), "CTRL+SHIFT+F9"},
        {hotkey(1, 1, 1, 112), "CTRL+SHIFT+ALT+F1"},
        {hotkey(0, 1, 1, 'S'), "SHIFT+ALT+s"}, // letters are the lower-case keysyms
        {hotkey(1, 0, 0, 'Z'), "CTRL+z"},
        {hotkey(0, 0, 1, '0'), "ALT+0"},
        {hotkey(1, 0, 0, 123), "CTRL+F12"},
        // Punctuation by keysym name; "+" is the key whose plain symbol is "=".
        {hotkey(1, 0, 0, KeyCodeOf("`")), "CTRL+grave"},
        {hotkey(1, 0, 0, KeyCodeOf("-")), "CTRL+minus"},
        {hotkey(1, 0, 0, KeyCodeOf("+")), "CTRL+equal"},
        {hotkey(1, 0, 0, KeyCodeOf("[")), "CTRL+bracketleft"},
        {hotkey(1, 0, 0, KeyCodeOf("]")), "CTRL+bracketright"},
        {hotkey(1, 0, 0, KeyCodeOf("\\")), "CTRL+backslash"},
        {hotkey(1, 0, 0, KeyCodeOf(":")), "CTRL+semicolon"},
        {hotkey(1, 0, 0, KeyCodeOf("'")), "CTRL+apostrophe"},
        {hotkey(1, 0, 0, KeyCodeOf(",")), "CTRL+comma"},
        {hotkey(1, 0, 0, KeyCodeOf(".")), "CTRL+period"},
        {hotkey(1, 0, 0, KeyCodeOf("/")), "CTRL+slash"},
        // Modifiers alone, nothing, and a code from a hand-edited file that names no key.
        {hotkey(1, 0, 1, 0), "CTRL+ALT"},
        {hotkey(0, 0, 0, 0), ""},
        {hotkey(1, 0, 0, 999), "CTRL"},
    };
    // HotkeyText() in the message tells which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutTrigger(c.hotkey), c.trigger) << HotkeyText(c.hotkey);
}

// An unnamed key yields just "CTRL", four characters, as the row with code 999 shows. Asking for
// more than the five of "CTRL+" therefore proves that a key name follows the modifier.
TEST(ShortcutTrigger, EveryKeyOfTheTableHasATrigger) {
    for (const KeyName& row : KeyNameTable()) {
        const std::string trigger = ShortcutTrigger(hotkey(1, 0, 0, row.code));
        EXPECT_GT(trigger.size(), std::string("CTRL+").size()) << row.name;
    }
}

} // namespace
} // namespace vp
