// The line a tile shows under a playing work: its length in whole seconds, rounded up, and the
// size of its GIF in kilobytes below one megabyte, else in megabytes with one decimal; and the
// hint of an empty library. As texts for a window to translate, and in their Chinese. Any thread.
#pragma once

#include "platform/ShownText.h"

#include <cstdint>
#include <string>

namespace vp {

// "时长:3秒 文件大小:512K" or "时长:3秒 文件大小:1.5M".
ShownText DurationAndSizeShown(int64_t totalDelayMs, uint64_t fileBytes);
std::string DurationAndSizeText(int64_t totalDelayMs, uint64_t fileBytes);

// What an empty library says: "按 F9 录制第一个动图" with the hotkey in force, or
// "录制第一个动图" when none is (not set, or held by another program).
ShownText FirstWorkHintShown(const std::string& hotkeyText);
std::string FirstWorkHintText(const std::string& hotkeyText);

} // namespace vp
