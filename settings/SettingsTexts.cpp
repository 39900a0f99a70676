#include "settings/SettingsTexts.h"

namespace vp {

std::string IdleLabelText(int32_t seconds) {
    return "录制动图(" + std::to_string(seconds) + ")秒";
}

std::string StartButtonLabelText(const HotkeySpec& hotkey) {
    return hotkey.isSet() ? "录像(" + HotkeyText(hotkey) + ")" : "录像";
}

std::string HotkeyTakenText(const HotkeySpec& hotkey) {
    return HotkeyText(hotkey) + " 被其他程序占用,换一个吧";
}

std::string HotkeyOwnText(const HotkeySpec& hotkey, const std::string& ownUse) {
    return HotkeyText(hotkey) + " 已是本程序的 " + ownUse + " 快捷键,换一个吧";
}

std::string HotkeyNeedsCtrlOrAltText(const HotkeySpec& hotkey) {
    return HotkeyText(hotkey) + " 需要加上Ctrl或Alt";
}

std::string HotkeyButtonText(const HotkeySpec& hotkey) {
    if (!hotkey.isSet())
        return "还没有设置快捷键";
    if (hotkey.failed)
        return HotkeyTakenText(hotkey);
    return HotkeyText(hotkey);
}

} // namespace vp
