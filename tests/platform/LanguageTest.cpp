/*
 * Checks how the program picks Chinese or English and how it fills numbered placeholders in its
 * texts. The choice starts from a locale name, which is read from the environment in a fixed order
 * of precedence; an explicit setting overrides it for the program, while terminal output goes by
 * the locale alone. Most tests are tables of inputs and expected results, with the odd inputs
 * (empty, unset, unknown) as rows of their own.
 */
#include "platform/Language.h"
#include "platform/ShownText.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vp {
namespace {

using testing::ScopedEnv;

struct LanguageCase {
    const char* setting;
    const char* locale;
    Language expected;
};

// A locale that names no language ("C", "POSIX", empty) counts as Chinese under "auto"; only a
// locale naming another language gives English.
TEST(ChooseLanguage, TheSettingOverridesTheDesktopsLocale) {
    const LanguageCase cases[] = {
        {"auto", "zh_CN", Language::Chinese},
        {"auto", "zh_TW.UTF-8", Language::Chinese},
        {"auto", "zh_HK", Language::Chinese},
        {"auto", "C", Language::Chinese},
        {"auto", "C.UTF-8", Language::Chinese},
        {"auto", "C.utf8", Language::Chinese},
        {"auto", "POSIX", Language::Chinese},
        {"auto", "", Language::Chinese},
        {"auto", "en_US", Language::English},
        {"auto", "en_GB.UTF-8", Language::English},
        {"auto", "de_DE@euro", Language::English},
        {"auto", "ja_JP.UTF-8", Language::English},
        {"auto", "Chinese", Language::English}, // not a zh* name
        {"zh", "en_US", Language::Chinese},
        {"en", "zh_CN", Language::English},
        {"en", "C", Language::English},
        {"fr", "C", Language::Chinese}, // an unknown setting counts as auto
        {"", "en_US", Language::English},
    };
    for (const LanguageCase& c : cases)
        EXPECT_EQ(ChooseLanguage(c.setting, c.locale), c.expected)
            << "setting '" << c.setting << "', locale '" << c.locale << "'";
}

// Differs from ChooseLanguage() on purpose of the table: "C" with "auto" is Chinese there, but
// English here.
TEST(TerminalLanguage, ChineseOnlyForChineseLocales) {
    EXPECT_EQ(TerminalLanguage("zh_CN.UTF-8"), Language::Chinese);
    for (const char* locale : {"C", "C.UTF-8", "POSIX", "", "en_US.UTF-8", "de_DE"})
        EXPECT_EQ(TerminalLanguage(locale), Language::English) << locale;
}

TEST(MessagesLocaleName, LcAllBeatsLcMessagesBeatsLang) {
    struct Case {
        // nullopt stands for a variable that is not set, "" for one set to nothing; both must fall
        // through to the next variable.
        std::optional<std::string> all, messages, lang;
        const char* expected;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"},
        {std::nullopt, "zh_CN.UTF-8", "en_US.UTF-8", "zh_CN.UTF-8"},
        {"", "", "en_US.UTF-8", "en_US.UTF-8"}, // set but empty counts as unset
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // All three variables are given in each round, so the locale of the machine running the
        // test cannot decide the result.
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(MessagesLocaleName(), c.expected);
    }
}

// The pattern is gone through once: a "%2" that came in as an argument stays text, even where a
// second argument would exist.
TEST(FillPlaceholders, PutsEachArgumentInItsPlaceOnce) {
    struct Case {
        const char* pattern;
        std::vector<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"时长:%1秒", {"3"}, "时长:3秒"},
        {"%2 of %1", {"10", "3"}, "3 of 10"},
        {"%1%1", {"ab"}, "abab"},
        {"%1", {"%2"}, "%2"},        // an argument is never read as a pattern
        {"%2 %1", {"x"}, "%2 x"},    // no argument for %2: it stays
        {"100% %", {"x"}, "100% %"}, // a '%' without a digit stays
        {"%0 %", {}, "%0 %"},
        {"结尾%", {"x"}, "结尾%"},
        {"", {"x"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillPlaceholders(c.pattern, c.arguments), c.expected) << c.pattern;
    // The arguments travel with the text: "2" goes to %1 and "9" to %2.
    const ShownText text{"Library", VP_TRANSLATE_NOOP("Library", "第%1帧，共%2帧"), {"2", "9"}};
    EXPECT_EQ(text.chinese(), "第2帧，共9帧");
}

} // namespace
} // namespace vp
