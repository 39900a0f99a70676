/*
 * Builds the recording toolbar's texts, its progress figures and the names of its clips. The
 * labels keep pattern and values apart, so translation can happen before the values are filled in.
 * Progress goes from elapsed milliseconds to a capped ratio, and from that ratio to the seconds
 * left. A clip's path derives from its name, which derives from a moment in local time.
 */
#include "recording/RecorderLabels.h"

#include <cstdio>
#include <ctime>

namespace vp {

namespace {

// The result is cut at 127 characters, and the arguments must match the pattern's conversions
// exactly.
template <typename... Args> std::string format(const char* pattern, Args... args) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

} // namespace

ShownText IdleLabel(int32_t timeSeconds) {
    return {"Recording",
            VP_TRANSLATE_NOOP("Recording", "录制动图(%1)秒"),
            {std::to_string(timeSeconds)}};
}

ShownText SettingsLabel(int32_t timeSeconds) {
    return {"Recording",
            VP_TRANSLATE_NOOP("Recording", "录制动图(%1秒)"),
            {std::to_string(timeSeconds)}};
}

ShownText RecordingLabel(int32_t remainingSeconds, const std::string& hotkeyText) {
    return {"Recording",
            VP_TRANSLATE_NOOP("Recording", "录像中%1秒，停止(%2)"),
            {std::to_string(remainingSeconds), hotkeyText}};
}

ShownText PausedLabel(const std::string& pauseHotkeyText) {
    return {"Recording", VP_TRANSLATE_NOOP("Recording", "已暂停，继续(%1)"), {pauseHotkeyText}};
}

ShownText CountdownLabel(int32_t secondsLeft, const std::string& hotkeyText) {
    return {"Recording",
            VP_TRANSLATE_NOOP("Recording", "%1秒后开始，取消(%2)"),
            {std::to_string(secondsLeft), hotkeyText}};
}

ShownText StartButtonLabel(const std::string& hotkeyText) {
    // Without a hotkey a separate pattern is used, so no empty parentheses appear on the button.
    if (hotkeyText.empty())
        return {"Recording", VP_TRANSLATE_NOOP("Recording", "录像"), {}};
    return {"Recording", VP_TRANSLATE_NOOP("Recording", "录像(%1)"), {hotkeyText}};
}

double RecordingRatio(uint64_t elapsedMs, int32_t timeSeconds) {
    // A length of zero or less counts as already over, which also keeps the division below from
    // dividing by zero.
    if (timeSeconds <= 0) {
        return 1.0;
    }
    const double ratio = static_cast<double>(elapsedMs) / (timeSeconds * 1000.0);
    return ratio > 1.0 ? 1.0 : ratio;
}

int32_t RemainingSeconds(double ratio, int32_t timeSeconds) {
    // With 1500 ms of 6 s gone the ratio is 0.25, so 4.5 + 0.5 gives 5 seconds left.
    return static_cast<int32_t>((1.0 - ratio) * timeSeconds + 0.5);
}

std::string RecordingName(int year, int month, int day, int hour, int minute, int second) {
    // Zero padding gives the fields after the year two digits, so names with four-digit years sort
    // by time as plain text.
    return format("%ld.%02ld.%02ld.%02ld.%02ld.%02ld", static_cast<long>(year),
                  static_cast<long>(month), static_cast<long>(day), static_cast<long>(hour),
                  static_cast<long>(minute), static_cast<long>(second));
}

std::string RecordingNameAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 114 and 0 become 2014 and 01.
    return RecordingName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec);
}

std::string ClipPathOf(const std::string& name) {
    return "movies/" + name + ".clip";
}

} // namespace vp
