// The global start/stop hotkey as stored in the settings: modifier flags and one key of
// KeyNameTable, whose codes are the key codes the settings file has always carried (the letters,
// digits and F-keys as themselves, punctuation by the code of the key that bears it).
// Plain data; the user-interface thread owns the live instance.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vp {

constexpr int32_t kHotkeyId = 199;
constexpr int32_t kPauseHotkeyId = 200; // the pause/resume hotkey, beside the start/stop one
constexpr int32_t kKeyF9 = 120;

struct HotkeySpec {
    uint8_t registered = 0; // currently registered with the platform
    uint8_t failed = 0;     // the last registration was refused
    uint8_t ctrl = 0;
    uint8_t alt = 0;
    uint8_t shift = 0;
    int32_t key = 0; // a code of KeyNameTable, or 0 for no key

    bool isSet() const { return ctrl || shift || alt || key != 0; }
};

struct KeyName {
    int32_t code;
    const char* name;
};

std::span<const KeyName> KeyNameTable(); // the 59 usable keys, in keyboard order

std::string KeyNameOf(int32_t code);      // "" for a code without a row
int32_t KeyCodeOf(std::string_view name); // first row equal without regard to case, else 0

// Whether `key` types a character in other programs: a letter, digit or punctuation key of the
// table, or the space bar. The function keys do not.
bool TypesText(int32_t key);
// A hotkey that would take a typed character from every program: a key that types, with neither
// Ctrl nor Alt (Shift only changes what is typed). The picker refuses it; a settings file that
// already holds one still loads and registers it.
bool NeedsCtrlOrAlt(const HotkeySpec& hotkey);

// "CTRL+SHIFT+ALT+key" with only the parts that are set, in that order; empty for a hotkey that
// is not set.
std::string HotkeyText(const HotkeySpec& hotkey);
// The same with the key named otherwise (a desktop's notation of it); no key for an empty name.
std::string HotkeyText(const HotkeySpec& hotkey, std::string_view keyName);

} // namespace vp
