/*
 * Each text is built once, as a ShownText holding a translatable pattern and its values; the
 * functions ending in Text return the Chinese of that same object, so both forms show the same
 * numbers.
 */
#include "library/WorkText.h"

#include <cstdio>

namespace vp {

ShownText DurationAndSizeShown(int64_t totalDelayMs, uint64_t fileBytes) {
    // 2001 ms gives 3000 / 1000 = 3 seconds; 0 stays 0.
    const long seconds = static_cast<long>((totalDelayMs + 999) / 1000);
    if (fileBytes < (uint64_t{1} << 20)) {
        // Whole kilobytes, cut down: 1535 bytes show as 1K, and anything under 1024 as 0K.
        return {"Library",
                VP_TRANSLATE_NOOP("Library", "时长:%1秒 文件大小:%2K"),
                {std::to_string(seconds), std::to_string(fileBytes / 1024)}};
    }
    char megabytes[32];
    std::snprintf(megabytes, sizeof megabytes, "%.1f", static_cast<double>(fileBytes) / 1048576.0);
    return {"Library",
            VP_TRANSLATE_NOOP("Library", "时长:%1秒 文件大小:%2M"),
            {std::to_string(seconds), megabytes}};
}

std::string DurationAndSizeText(int64_t totalDelayMs, uint64_t fileBytes) {
    return DurationAndSizeShown(totalDelayMs, fileBytes).chinese();
}

ShownText FirstWorkHintShown(const std::string& hotkeyText) {
    if (hotkeyText.empty())
        return {"Library", VP_TRANSLATE_NOOP("Library", "录制第一个动图"), {}};
    return {"Library", VP_TRANSLATE_NOOP("Library", "按 %1 录制第一个动图"), {hotkeyText}};
}

std::string FirstWorkHintText(const std::string& hotkeyText) {
    return FirstWorkHintShown(hotkeyText).chinese();
}

} // namespace vp
