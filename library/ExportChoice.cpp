/*
 * Turns export choices into text and typed text into a size target, with no state between calls.
 */
#include "library/ExportChoice.h"

#include "settings/RecorderSettings.h"

#include <charconv>
#include <cstdio>

namespace vp {

const char* ExportFormatLabel(ExportFormat format) {
    for (const ExportFormatButton& button : kExportFormatButtons)
        if (button.format == format)
            return button.label;
    // Reached for a format that the button row does not hold.
    return "GIF";
}

std::optional<int32_t> ParseExportMegabytes(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int32_t megabytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), megabytes);
    // The number must reach the end of the trimmed text, so "10MB" and "2.5" are refused, as are
    // "+5" and a value too large for int32_t.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || megabytes < 1 ||
        megabytes > kMostMegabytes)
        return std::nullopt;
    return megabytes;
}

std::string ExportSizeText(uint64_t fileBytes) {
    char text[32];
    // The limit is 104857 after integer division: 104856 bytes give "102K", 104857 give "0.1M".
    if (fileBytes < (uint64_t{1} << 20) / 10)
        std::snprintf(text, sizeof text, "%luK", static_cast<unsigned long>(fileBytes / 1024));
    else
        std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(fileBytes) / 1048576.0);
    return text;
}

} // namespace vp
