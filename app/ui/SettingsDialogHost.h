// What the settings dialog and the hotkey picker need from the recorder's windows: the live
// settings, the start/stop hotkey's registration on the recording toolbar's window, and the two
// labels that show the length and the hotkey. The program implements it over the toolbar and the
// panel; tests stand a double in its place. User-interface thread only.
#pragma once

#include "settings/RecorderSettings.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vp {

class SettingsDialogHost {
public:
    virtual ~SettingsDialogHost() = default;

    // The one live record, owned by the recording toolbar.
    virtual RecorderSettings& liveSettings() = 0;

    // Replaces the registration of the live hotkey (liveSettings().hotkey) with this composition
    // on the toolbar's window and keeps its registered and failed flags, as RegisterHotkey does:
    // true when nothing is set or the key was registered, false when another program holds it.
    virtual bool registerHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) = 0;

    // The same for the pause hotkey (liveSettings().pauseHotkey). Hosts without a toolbar only
    // keep the composition.
    virtual bool registerPauseHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) {
        HotkeySpec& pause = liveSettings().pauseHotkey;
        pause.ctrl = ctrl;
        pause.alt = alt;
        pause.shift = shift;
        pause.key = key;
        return true;
    }

    // What the program itself already does with this combination, as its settings row names it
    // ("录像/停止"), or "" when it is not one of the program's own hotkeys. The picker says so
    // rather than blaming another program when such a key is refused.
    virtual std::string ownUseOf(uint8_t /*ctrl*/, uint8_t /*alt*/, uint8_t /*shift*/,
                                 int32_t /*key*/) const {
        return {};
    }

    // The recording toolbar's idle label, e.g. "录制动图(30)秒" (see IdleLabelText).
    virtual void setRecorderIdleLabel(const std::string& textUtf8) = 0;
    // The recorder panel's start button, e.g. "录像(CTRL+F9)" (see StartButtonLabelText).
    virtual void setStartButtonLabel(const std::string& textUtf8) = 0;

    // Writes the live settings to "Vorplex.ini" now, with the bytes the exit writes, so what the
    // user applied survives a crash.
    virtual void saveSettings() = 0;

    // Where the desktop grants the hotkey itself (its global shortcuts portal, on Wayland): the
    // trigger as the desktop describes it, e.g. "Ctrl+Shift+F9"; "" elsewhere and until it says.
    virtual std::string desktopShortcutText() const { return {}; }
    // The desktop has a global shortcuts portal but holds no key for the hotkey: the program's own
    // key is in force, and under XWayland it reaches the program only while one of its windows
    // has the focus.
    virtual bool desktopHoldsNoKey() const { return false; }
    // The live hotkey was applied: the desktop is asked again, with it as the preferred trigger.
    virtual void hotkeyApplied() {}
    // Set by the open dialog; the host calls it when desktopShortcutText() or desktopHoldsNoKey()
    // changes, since the
    // desktop answers when it likes (after its own dialog, or when the user changes the key there).
    std::function<void()> onDesktopShortcutChanged;
};

} // namespace vp
