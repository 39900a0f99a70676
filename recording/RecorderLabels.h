// The texts and the progress of the recording toolbar, worked out without a window: the label at
// rest, while recording and when the length has run out, and the share of the length that has
// passed. The labels are Chinese, marked for translation in the context "Recording": the toolbar
// and the panel show them with translatedText(). Plain functions; any thread.
#pragma once

#include "platform/ShownText.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace vp {

// The label after start-up: "录制动图(6)秒" for 6 seconds.
ShownText IdleLabel(int32_t timeSeconds);
// The label after the settings dialog: "录制动图(6秒)".
ShownText SettingsLabel(int32_t timeSeconds);
// While recording: "录像中5秒，停止(F9)"; the parentheses stay empty without a hotkey.
ShownText RecordingLabel(int32_t remainingSeconds, const std::string& hotkeyText);
// While paused: "已暂停，继续(SHIFT+F9)", with the pause hotkey.
ShownText PausedLabel(const std::string& pauseHotkeyText);
// Before the first frame: "3秒后开始，取消(F9)", with the start/stop hotkey.
ShownText CountdownLabel(int32_t secondsLeft, const std::string& hotkeyText);
// The panel's start button: "录像(F9)" with the start/stop hotkey, "录像" without one.
ShownText StartButtonLabel(const std::string& hotkeyText);
inline constexpr char kStartingLabel[] = VP_TRANSLATE_NOOP("Recording", "启动录像机");
inline constexpr char kFinishingLabel[] = VP_TRANSLATE_NOOP("Recording", "录像完成，请稍等");
// While the desktop's sharing dialog is open and the recording waits for its answer.
inline constexpr char kWaitingForShareLabel[] =
    VP_TRANSLATE_NOOP("Recording", "等待桌面的屏幕共享对话框…");
// When the system would not start the recording's thread; the toolbar stays ready.
inline constexpr char kCannotStartLabel[] =
    VP_TRANSLATE_NOOP("Recording", "无法启动录像，请再试一次");

// The share of the length that has passed, at most 1.
double RecordingRatio(uint64_t elapsedMs, int32_t timeSeconds);
// The whole seconds left, rounded: (1 - ratio) x time + 0.5, truncated.
int32_t RemainingSeconds(double ratio, int32_t timeSeconds);

// The recording's name from the local time: "2014.01.14.11.06.50".
std::string RecordingName(int year, int month, int day, int hour, int minute, int second);
// The name for a moment, in local time.
std::string RecordingNameAt(std::time_t when);
// "movies/<name>.clip"
std::string ClipPathOf(const std::string& name);

} // namespace vp
