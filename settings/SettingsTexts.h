// The texts that show the recording settings on the recorder's windows and in the settings
// dialog: the toolbar's idle label, the start button's label and the hotkey's three states. Each
// is Chinese, marked for translation in the context "Settings": a window shows it with
// translatedText(), windowless code with chinese(). Pure functions; any thread.
#pragma once

#include "platform/ShownText.h"
#include "settings/HotkeySpec.h"

#include <cstdint>
#include <string>

namespace vp {

// How a caller wants a text assembled from parts: in Chinese (the default of windowless code),
// or in the program's language (a window passes a function that calls translatedText).
using Wording = std::string (*)(const ShownText& text);
std::string ChineseText(const ShownText& text);

// "录制动图(6)秒": the toolbar's label while it waits for a recording.
ShownText IdleLabelText(int32_t seconds);
// "录像(CTRL+F9)", or "录像" when no hotkey is set.
ShownText StartButtonLabelText(const HotkeySpec& hotkey);
// The hotkey's text followed by " 被其他程序占用,换一个吧".
ShownText HotkeyTakenText(const HotkeySpec& hotkey);
// The hotkey's text followed by what the program itself already does with it, e.g.
// "SHIFT+F9 已是本程序的 录像/停止 快捷键,换一个吧": one key cannot do two things. ownUse is
// already in the language shown.
ShownText HotkeyOwnText(const HotkeySpec& hotkey, const std::string& ownUse);
// The hotkey's text followed by " 需要加上Ctrl或Alt": a key that types may not stand alone.
ShownText HotkeyNeedsCtrlOrAltText(const HotkeySpec& hotkey);
// "还没有设置快捷键" without a hotkey, the taken text when its registration was refused, else
// the hotkey's text.
ShownText HotkeyButtonText(const HotkeySpec& hotkey);

} // namespace vp
