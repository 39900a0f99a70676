/*
 * Pins the table that pairs key codes with names and what is built on it: lookups in both
 * directions, the text of a hotkey, and the rule that refuses keys which would type while used as
 * a hotkey. Settings files store a key by its name, so a changed name or code would alter what a
 * saved hotkey means.
 */
#include "settings/HotkeySpec.h"

#include <gtest/gtest.h>

#include <set>

namespace vp {
namespace {

TEST(KeyNameTable, Holds59UniqueKeysInKeyboardOrder) {
    auto table = KeyNameTable();
    ASSERT_EQ(table.size(), 59u);
    std::set<int32_t> codes;
    std::set<std::string> names;
    for (const KeyName& row : table) {
        codes.insert(row.code);
        names.insert(row.name);
        EXPECT_LT(std::string(row.name).size(), 32u);
    }
    // A set drops repeats, so 59 entries in each prove that no code or name occurs twice and that
    // a lookup in either direction has one answer.
    EXPECT_EQ(codes.size(), 59u);
    EXPECT_EQ(names.size(), 59u);
    // Fixed rows pin the order as well as the contents: F1 (112) opens the table, F12 closes the
    // function keys at row 11, and the slash is last at row 58.
    EXPECT_EQ(table[0].code, 112);
    EXPECT_STREQ(table[11].name, "F12");
    EXPECT_STREQ(table[12].name, "`");
    EXPECT_STREQ(table[22].name, "0");
    EXPECT_STREQ(table[58].name, "/");
}

TEST(KeyNameTable, PunctuationCarriesTheCodesOfItsKeys) {
    const std::pair<const char*, int32_t> keys[] = {
        {"`", 192}, {"-", 189}, {"+", 187}, {"[", 219},  {"]", 221},  {"\\", 220},
        {":", 186}, {"'", 222}, {",", 188}, {".", 190},  {"/", 191},  {"Q", 81},
        {"M", 77},  {"0", 48},  {"9", 57},  {"F1", 112}, {"F12", 123}};
    // Each pair is looked up both ways, so "Q" must give 81 and 81 must give "Q" again.
    for (auto [name, code] : keys) {
        EXPECT_EQ(KeyCodeOf(name), code) << name;
        EXPECT_EQ(KeyNameOf(code), name) << code;
    }
}

TEST(KeyNameTable, LookupsIgnoreCaseAndMissAnythingElse) {
    EXPECT_EQ(KeyCodeOf("f9"), 120);
    EXPECT_EQ(KeyCodeOf("q"), 81);
    // Zero stands for no key, which is why code 0 has no name either.
    EXPECT_EQ(KeyCodeOf("Enter"), 0);
    EXPECT_EQ(KeyCodeOf(""), 0);
    EXPECT_EQ(KeyNameOf(0), "");
    EXPECT_EQ(KeyNameOf(13), "");
}

TEST(HotkeyText, JoinsTheSetPartsInFixedOrder) {
    struct Case {
        HotkeySpec hotkey;
        const char* text;
    } cases[] = {
        {{.ctrl = 1, .shift = 1, .key = 120}, "CTRL+SHIFT+F9"},
        {{.alt = 1, .shift = 1, .key = 83}, "SHIFT+ALT+S"},
        {{.ctrl = 1}, "CTRL"},
        {{.key = 120}, "F9"},
        {{.alt = 1}, "ALT"},
        {{.ctrl = 1, .alt = 1, .shift = 1, .key = 191}, "CTRL+SHIFT+ALT+/"},
        {{.ctrl = 1, .key = 13}, "CTRL"}, // a code outside the table has no key part
        {{}, ""},
    };
    // The order of the parts is independent of how the flags are set: alt, shift and 83 give
    // "SHIFT+ALT+S".
    for (const Case& c : cases)
        EXPECT_EQ(HotkeyText(c.hotkey), c.text);
}

TEST(NeedsCtrlOrAlt, AKeyThatTypesMayNotStandAloneOrWithShiftOnly) {
    struct Case {
        HotkeySpec hotkey;
        // Shift does not lift the refusal, since a shifted letter still types; Ctrl or Alt does.
        // Function keys pass alone.
        bool refused;
    } cases[] = {
        {{.key = KeyCodeOf("S")}, true},
        {{.shift = 1, .key = KeyCodeOf("S")}, true},
        {{.key = KeyCodeOf("0")}, true},
        {{.key = KeyCodeOf("/")}, true},
        {{.key = KeyCodeOf("`")}, true},
        {{.shift = 1, .key = KeyCodeOf("\\")}, true},
        {{.key = 32}, true}, // the space bar
        {{.ctrl = 1, .key = KeyCodeOf("S")}, false},
        {{.alt = 1, .key = KeyCodeOf("1")}, false},
        {{.alt = 1, .shift = 1, .key = 32}, false},
        {{.key = KeyCodeOf("F1")}, false},
        {{.shift = 1, .key = KeyCodeOf("F12")}, false},
        {{.key = 0}, false},
        {{.key = 13}, false}, // a key outside the table types nothing we know of
    };
    // The code is printed beside the text because a key outside the table, such as 13, leaves no
    // name to tell the case by.
    for (const Case& c : cases)
        EXPECT_EQ(NeedsCtrlOrAlt(c.hotkey), c.refused)
            << HotkeyText(c.hotkey) << " " << c.hotkey.key;
}

} // namespace
} // namespace vp
