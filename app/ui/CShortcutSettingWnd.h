// The settings dialog's hotkey button: shows the start/stop hotkey as "还没有设置快捷键", the
// taken text or the hotkey's text, and opens the hotkey picker through its command. Owned by the
// settings dialog; user-interface thread only.
#pragma once

#include "platform/qt/Translations.h"
#include "settings/HotkeySpec.h"
#include "settings/SettingsTexts.h"
#include "toolkit/ui/CSelectButton.h"

namespace vp {

class CShortcutSettingWnd : public CSelectButton {
public:
    void showHotkey(const HotkeySpec& hotkey) {
        setOverlayText(translatedText(HotkeyButtonText(hotkey)));
    }
};

} // namespace vp
