// The texts that show the recording settings on the recorder's windows and in the settings
// dialog: the toolbar's idle label, the start button's label and the hotkey's three states.
// Pure functions; any thread.
#pragma once

#include "settings/HotkeySpec.h"

#include <cstdint>
#include <string>

namespace vp {

// "录制动图(6)秒": the toolbar's label while it waits for a recording.
std::string IdleLabelText(int32_t seconds);
// "录像(CTRL+F9)", or "录像" when no hotkey is set.
std::string StartButtonLabelText(const HotkeySpec& hotkey);
// The hotkey's text followed by " 被其他程序占用,换一个吧".
std::string HotkeyTakenText(const HotkeySpec& hotkey);
// The hotkey's text followed by what the program itself already does with it, e.g.
// "SHIFT+F9 已是本程序的 录像/停止 快捷键,换一个吧": one key cannot do two things.
std::string HotkeyOwnText(const HotkeySpec& hotkey, const std::string& ownUse);
// The hotkey's text followed by " 需要加上Ctrl或Alt": a key that types may not stand alone.
std::string HotkeyNeedsCtrlOrAltText(const HotkeySpec& hotkey);
// "还没有设置快捷键" without a hotkey, the taken text when its registration was refused, else
// the hotkey's text.
std::string HotkeyButtonText(const HotkeySpec& hotkey);

} // namespace vp
