/*
 * Builds the shown text in one left-to-right scan of the pattern, which chinese() runs on its
 * stored source and arguments.
 */
#include "platform/ShownText.h"

namespace vp {

std::string ShownText::chinese() const {
    return FillPlaceholders(source, arguments);
}

std::string FillPlaceholders(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string text;
    text.reserve(pattern.size());
    for (size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        if (c == '%' && at + 1 < pattern.size() && pattern[at + 1] >= '1' &&
            pattern[at + 1] <= '9') {
            const size_t index = size_t(pattern[at + 1] - '1');
            // With one argument, "%2" has index 1 and fails here: its '%' is copied below, its
            // digit on the next round.
            if (index < arguments.size()) {
                text += arguments[index];
                ++at;
                continue;
            }
        }
        text += c;
    }
    return text;
}

} // namespace vp
