// A stand-in for the recorder's windows behind the settings dialogs: live settings of its own, a
// hotkey registration that keeps the flags as the toolbar's does and refuses the combinations
// listed as taken, and the labels it was given.
#pragma once

#include "app/ui/SettingsDialogHost.h"

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vp::testing {

struct Combination {
    uint8_t ctrl = 0, alt = 0, shift = 0;
    int32_t key = 0;
    auto operator<=>(const Combination&) const = default;
};

class FakeSettingsHost : public SettingsDialogHost {
public:
    RecorderSettings& liveSettings() override { return settings; }
    bool registerHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) override {
        HotkeySpec& hotkey = settings.hotkey;
        if (hotkey.registered) {
            held.reset();
            hotkey.registered = 0;
        }
        hotkey.failed = 0;
        hotkey.ctrl = ctrl;
        hotkey.alt = alt;
        hotkey.shift = shift;
        hotkey.key = key;
        if (!hotkey.isSet())
            return true;
        const Combination combination{ctrl, alt, shift, key};
        if (taken.count(combination) != 0) {
            hotkey.failed = 1;
            return false;
        }
        held = combination;
        hotkey.registered = 1;
        return true;
    }
    // The pause hotkey's registration, kept apart in the same way.
    bool registerPauseHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) override {
        HotkeySpec& pause = settings.pauseHotkey;
        pauseHeld.reset();
        pause = HotkeySpec{.ctrl = ctrl, .alt = alt, .shift = shift, .key = key};
        const Combination combination{ctrl, alt, shift, key};
        if (!pause.isSet())
            return true;
        if (taken.count(combination) != 0) {
            pause.failed = 1;
            return false;
        }
        pauseHeld = combination;
        pause.registered = 1;
        return true;
    }
    void setRecorderIdleLabel(const std::string& text) override { idleLabels.push_back(text); }
    void setStartButtonLabel(const std::string& text) override { startLabels.push_back(text); }
    // Writes with the program's writer when a file is named, as the toolbar does.
    void saveSettings() override {
        ++saves;
        if (!settingsFile.empty())
            SaveSettings(settingsFile, settings);
    }

    // A desktop that grants the hotkey itself: what it reports, and each time it was asked again.
    std::string desktopShortcutText() const override { return desktopText; }
    bool desktopHoldsNoKey() const override { return noDesktopKey; }
    void hotkeyApplied() override { applied.push_back(HotkeyText(settings.hotkey)); }

    RecorderSettings settings;
    std::string desktopText;
    bool noDesktopKey = false; // the desktop answered the binding without a key
    std::vector<std::string> applied;
    std::set<Combination> taken;     // held by other programs
    std::optional<Combination> held; // what the toolbar's window holds now
    std::optional<Combination> pauseHeld;
    std::vector<std::string> idleLabels;
    std::vector<std::string> startLabels;
    int saves = 0;
    std::string settingsFile; // empty: saves are counted only
};

} // namespace vp::testing
