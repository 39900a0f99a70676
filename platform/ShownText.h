// Texts that windowless code hands to a window to show, in a form the translation tools find:
// the Chinese source text marked with its context (one per area: "Update", "Library", ...), and
// for a text assembled with numbers or names, its pattern with %1 ... %9 and the values, so a
// translation can put them where its own grammar wants. Plain values, any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Marks a source text for the translation tools and leaves it as it is: the code keeps its
// Chinese, and a window turns it into the program's language with translatedText(context, text)
// (platform/qt/Translations.h). lupdate is told to read it as QT_TRANSLATE_NOOP.
#define VP_TRANSLATE_NOOP(context, text) text

namespace vp {

struct ShownText {
    const char* context = "";             // as given to VP_TRANSLATE_NOOP
    const char* source = "";              // the Chinese pattern, marked with VP_TRANSLATE_NOOP
    std::vector<std::string> arguments{}; // what %1, %2, ... stand for, in that order

    // The Chinese text: the source with its placeholders filled in.
    std::string chinese() const;
};

// pattern with each %1 ... %9 replaced by arguments[0] ... arguments[8], in one pass (an argument
// that itself holds "%2" stays as it is); a placeholder without an argument, and any other '%',
// stays in the text.
std::string FillPlaceholders(std::string_view pattern, const std::vector<std::string>& arguments);

} // namespace vp
