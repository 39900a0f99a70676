// The hotkey picker (template 194): an on-screen keyboard on which the user composes the
// start/stop hotkey. Every click registers the composition at once to learn whether it is free;
// both closing buttons put the opening hotkey's registration back. Run modally by the settings
// dialog, which reads `accepted` and `hotkey` afterwards; user-interface thread only.
#pragma once

#include "platform/Dialog.h"
#include "settings/HotkeySpec.h"
#include "toolkit/ui/CNanoWnd.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vp {

class SettingsDialogHost;

class CKeyboardDlg : public Dialog {
public:
    static constexpr int kTemplateId = 194;
    static constexpr int kButtonCount = 73;
    static constexpr int kShiftIndex = 54, kCtrlIndex = 66, kAltIndex = 67;
    static constexpr int kConfirmIndex = 71, kCancelIndex = 72;
    static constexpr int kStatusLabel = 1060;
    static constexpr uint32_t kKeyColour = 0x787878;      // a key not chosen
    static constexpr uint32_t kSelectedColour = 0x83C02E; // the chosen modifiers and key

    struct Key {
        int controlId;
        const char* text; // empty: no key, the button is disabled
        int32_t code;     // a code of KeyNameTable, 0 for none
    };
    // The buttons in keyboard order; a button's index decides what a click on it means.
    static const std::array<Key, kButtonCount>& keys();

    CKeyboardDlg(const HotkeySpec& current, SettingsDialogHost& host);
    ~CKeyboardDlg() override;

    // Runs the picker modally. A run that ends without either button (the program quits and
    // every event loop ends) puts the opening hotkey back and accepts nothing, so the settings
    // written on the way out hold the hotkey in force, not the last one tried.
    int doModal();

    // True only when the last composition could be registered and the picker was confirmed.
    bool accepted = false;
    // The composition.
    HotkeySpec hotkey;

    void onCommand(int id) override;
    // The overlay of button `index`, and the status label.
    CNanoWnd& keyButton(int index) const { return *m_buttons[static_cast<size_t>(index)]; }
    CNanoWnd& statusLabel() const { return *m_status; }

protected:
    void onInitDialog() override;

private:
    void click(int index);
    void finish(bool confirmed);
    void showStatus(const std::string& textUtf8);
    void showSelection();

    SettingsDialogHost& m_host;
    HotkeySpec m_opening;
    bool m_finished = false;
    std::array<std::unique_ptr<CNanoWnd>, kButtonCount> m_buttons;
    std::unique_ptr<CNanoWnd> m_status;
};

} // namespace vp
