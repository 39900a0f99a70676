/*
 * Builds the tile's line and the empty library's hint from the arguments alone.
 */
#include "library/WorkText.h"

#include <cstdio>

namespace vp {

std::string DurationAndSizeText(int64_t totalDelayMs, uint64_t fileBytes) {
    // Adding 999 makes the integer division round up: 2001 ms gives 3, while 2000 ms stays 2.
    const long seconds = static_cast<long>((totalDelayMs + 999) / 1000);
    char text[96];
    // Kilobytes are cut, not rounded, so 1023 bytes show as 0K.
    if (fileBytes < (uint64_t{1} << 20))
        std::snprintf(text, sizeof text, "时长:%ld秒 文件大小:%ldK", seconds,
                      static_cast<long>(fileBytes / 1024));
    else
        std::snprintf(text, sizeof text, "时长:%ld秒 文件大小:%.1fM", seconds,
                      static_cast<double>(fileBytes) / 1048576.0);
    return text;
}

std::string FirstWorkHintText(const std::string& hotkeyText) {
    const std::string record = "录制第一个动图";
    return hotkeyText.empty() ? record : "按 " + hotkeyText + " " + record;
}

} // namespace vp
