// Which language the program speaks: the windows' choice from the settings and the desktop's
// locale, and the terminal's for --help. Plain functions of their arguments (and, for the
// locale's name, of the process environment), callable from any thread.
#pragma once

#include <string>
#include <string_view>

namespace vp {

enum class Language {
    Chinese, // the source texts, shown as they are written
    English,
};

// The windows' language. setting: "[more] language" of the settings file ("auto", "zh" or "en";
// anything else counts as "auto"). localeName: the desktop's, as QLocale names it ("zh_CN", "C")
// or as the environment spells it ("zh_CN.UTF-8", "C.UTF-8", "en_US@euro"). Under "auto",
// Chinese for zh* and for C/POSIX or no locale at all (the program has always spoken Chinese
// there), English for every other locale.
Language ChooseLanguage(std::string_view setting, std::string_view localeName);

// The language of what a program prints on the terminal (--help): Chinese for zh* only. Under
// C/POSIX the help keeps the English it has always printed there.
Language TerminalLanguage(std::string_view localeName);

// The locale that decides messages, in the environment's order of precedence: LC_ALL, then
// LC_MESSAGES, then LANG; empty when none is set.
std::string MessagesLocaleName();

} // namespace vp
