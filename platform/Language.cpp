/*
 * Picks a language from a locale name's first letters or its bare base, with an explicit setting
 * outranking both; the two choosers part only over plain or empty locales, Chinese for windows and
 * English for the terminal.
 */
#include "platform/Language.h"

#include <cstdlib>

namespace vp {

namespace {

bool isChineseLocale(std::string_view name) {
    return name.starts_with("zh");
}

// "C", "POSIX" and their encoded forms ("C.UTF-8", "C.utf8"), and no locale at all.
bool isPlainLocale(std::string_view name) {
    // Without a suffix the search gives npos and substr keeps the whole name, so "C.UTF-8" and "C"
    // both yield "C".
    const std::string_view base = name.substr(0, name.find_first_of(".@"));
    return base.empty() || base == "C" || base == "POSIX";
}

} // namespace

Language ChooseLanguage(std::string_view setting, std::string_view localeName) {
    if (setting == "zh")
        return Language::Chinese;
    if (setting == "en")
        return Language::English;
    return isChineseLocale(localeName) || isPlainLocale(localeName) ? Language::Chinese
                                                                    : Language::English;
}

Language TerminalLanguage(std::string_view localeName) {
    return isChineseLocale(localeName) ? Language::Chinese : Language::English;
}

std::string MessagesLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so the next one is tried.
        if (value != nullptr && *value != '\0')
            return value;
    }
    return {};
}

} // namespace vp
