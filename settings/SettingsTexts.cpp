/*
 * Pairs each Chinese source text with the arguments for its %1 and %2 and returns the two as a
 * ShownText, so the language is chosen only when the text is shown. The functions that take a
 * hotkey get its wording from HotkeyText, and the two that can meet an unset one test for that
 * first. Nothing is kept between calls.
 */
#include "settings/SettingsTexts.h"

namespace vp {

namespace {

ShownText settingsText(const char* source, std::vector<std::string> arguments = {}) {
    return {"Settings", source, std::move(arguments)};
}

} // namespace

std::string ChineseText(const ShownText& text) {
    return text.chinese();
}

ShownText IdleLabelText(int32_t seconds) {
    return settingsText(VP_TRANSLATE_NOOP("Settings", "录制动图(%1)秒"), {std::to_string(seconds)});
}

ShownText StartButtonLabelText(const HotkeySpec& hotkey) {
    if (!hotkey.isSet())
        return settingsText(VP_TRANSLATE_NOOP("Settings", "录像"));
    return settingsText(VP_TRANSLATE_NOOP("Settings", "录像(%1)"), {HotkeyText(hotkey)});
}

ShownText HotkeyTakenText(const HotkeySpec& hotkey) {
    return settingsText(VP_TRANSLATE_NOOP("Settings", "%1 被其他程序占用,换一个吧"),
                        {HotkeyText(hotkey)});
}

ShownText HotkeyOwnText(const HotkeySpec& hotkey, const std::string& ownUse) {
    return settingsText(VP_TRANSLATE_NOOP("Settings", "%1 已是本程序的 %2 快捷键,换一个吧"),
                        {HotkeyText(hotkey), ownUse});
}

ShownText HotkeyNeedsCtrlOrAltText(const HotkeySpec& hotkey) {
    return settingsText(VP_TRANSLATE_NOOP("Settings", "%1 需要加上Ctrl或Alt"),
                        {HotkeyText(hotkey)});
}

ShownText HotkeyButtonText(const HotkeySpec& hotkey) {
    if (!hotkey.isSet())
        return settingsText(VP_TRANSLATE_NOOP("Settings", "还没有设置快捷键"));
    // Tested after isSet(), so an unset hotkey reads as unset even if its failed flag is on.
    if (hotkey.failed)
        return HotkeyTakenText(hotkey);
    return settingsText("%1", {HotkeyText(hotkey)});
}

} // namespace vp
