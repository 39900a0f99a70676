/*
 * Translates between key codes, key names and the display text of a hotkey, all from one constant
 * table searched row by row. The settings file stores a key by its name and memory holds its code,
 * so KeyNameOf and KeyCodeOf must undo each other for a saved hotkey to load again.
 */
#include "settings/HotkeySpec.h"

#include "toolkit/NameMap.h"

#include <array>

namespace vp {

namespace {
// Punctuation keys keep the codes that the settings files have always carried for them.
constexpr int32_t kKeyGrave = 192, kKeyMinus = 189, kKeyPlus = 187, kKeyOpenBracket = 219,
                  kKeyCloseBracket = 221, kKeyBackslash = 220, kKeySemicolon = 186, kKeyQuote = 222,
                  kKeyComma = 188, kKeyPeriod = 190, kKeySlash = 191;

// Renaming a row makes files with the old name load as key 0. The length must match the rows: a
// spare element would have code 0 and a null name, which KeyNameOf(0) would try to turn into a
// string.
constexpr std::array<KeyName, 59> kKeyNames{{
    {112, "F1"},
    {113, "F2"},
    {114, "F3"},
    {115, "F4"},
    {116, "F5"},
    {117, "F6"},
    {118, "F7"},
    {119, "F8"},
    {120, "F9"},
    {121, "F10"},
    {122, "F11"},
    {123, "F12"},
    {kKeyGrave, "`"},
    {49, "1"},
    {50, "2"},
    {51, "3"},
    {52, "4"},
    {53, "5"},
    {54, "6"},
    {55, "7"},
    {56, "8"},
    {57, "9"},
    {48, "0"},
    {kKeyMinus, "-"},
    {kKeyPlus, "+"},
    {81, "Q"},
    {87, "W"},
    {69, "E"},
    {82, "R"},
    {84, "T"},
    {89, "Y"},
    {85, "U"},
    {73, "I"},
    {79, "O"},
    {80, "P"},
    {kKeyOpenBracket, "["},
    {kKeyCloseBracket, "]"},
    {kKeyBackslash, "\\"},
    {65, "A"},
    {83, "S"},
    {68, "D"},
    {70, "F"},
    {71, "G"},
    {72, "H"},
    {74, "J"},
    {75, "K"},
    {76, "L"},
    {kKeySemicolon, ":"},
    {kKeyQuote, "'"},
    {90, "Z"},
    {88, "X"},
    {67, "C"},
    {86, "V"},
    {66, "B"},
    {78, "N"},
    {77, "M"},
    {kKeyComma, ","},
    {kKeyPeriod, "."},
    {kKeySlash, "/"},
}};
} // namespace

// F5 (116) has a row but lies within 112 to 123, so it gives false; A (65) gives true. Space has
// no row and needs its own test.
bool TypesText(int32_t key) {
    constexpr int32_t kKeySpace = 32, kKeyF1 = 112, kKeyF12 = 123;
    if (key == kKeySpace) {
        return true;
    }
    return (key < kKeyF1 || key > kKeyF12) && !KeyNameOf(key).empty();
}

// Shift+A gives true, while Ctrl+A, a bare F9 and modifiers without a key give false.
bool NeedsCtrlOrAlt(const HotkeySpec& hotkey) {
    return TypesText(hotkey.key) && !hotkey.ctrl && !hotkey.alt;
}

std::span<const KeyName> KeyNameTable() {
    return kKeyNames;
}

std::string KeyNameOf(int32_t code) {
    for (const KeyName& row : kKeyNames)
        if (row.code == code)
            return row.name;
    return {};
}

int32_t KeyCodeOf(std::string_view name) {
    for (const KeyName& row : kKeyNames)
        if (NamesEqualNoCase(row.name, name))
            return row.code;
    // 0 also means "no key", so an unknown name leaves only the modifiers.
    return 0;
}

std::string HotkeyText(const HotkeySpec& hotkey) {
    return HotkeyText(hotkey, KeyNameOf(hotkey.key));
}

std::string HotkeyText(const HotkeySpec& hotkey, std::string_view keyName) {
    std::string text;
    // The separator goes before each part except the first: Ctrl, Alt and A give "CTRL+ALT+A".
    auto append = [&text](std::string_view part) {
        if (!text.empty())
            text += '+';
        text += part;
    };
    if (hotkey.ctrl)
        append("CTRL");
    if (hotkey.shift)
        append("SHIFT");
    if (hotkey.alt)
        append("ALT");
    if (!keyName.empty())
        append(keyName);
    return text;
}

} // namespace vp
