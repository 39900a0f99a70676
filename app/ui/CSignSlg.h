// The settings dialog (template 177): frame rate, length, GIF size target, dithering, watermark
// and the global hotkey; below them the pause hotkey, the countdown, the pointer, the notice, the
// quality and the language, and the dialog's buttons under every row. It edits its own copy of the
// choices; "应用" and "确定" write them into the live settings, register the chosen hotkey and
// refresh the recorder's labels. Run modally by the recorder panel's settings command, on its
// stack; user-interface thread only.
#pragma once

#include "app/ui/CShortcutSettingWnd.h"
#include "platform/Dialog.h"
#include "settings/HotkeySpec.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CSelectButton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vp {

class SettingsDialogHost;

class CSignSlg : public Dialog {
public:
    static constexpr int kTemplateId = 177;
    static constexpr int kFpsFirst = 1031; // 1031 … 1042: 1 … 12 frames per second
    static constexpr std::array<int, 8> kLengthIds{1064, 1065, 1066, 1067, 1068, 1069, 1070, 1075};
    static constexpr std::array<int32_t, 8> kLengths{3, 6, 9, 12, 15, 20, 30, 60};
    static constexpr int kHotkeyButton = 1073;
    static constexpr int kDitherButton = 1095;
    static constexpr int kSignEdit = 1084;
    static constexpr int kSizeFirst = 1091; // 1091 … 1093: 1M … 3M
    static constexpr int kQqButton = 1094;
    // The size row: 320, 480, 640, 800 and "自动", in the order of kFrameSizeChoices.
    static constexpr std::array<int, 5> kFrameSizeIds{1074, 1079, 1080, 1081, 1086};
    // The rows below the dialog's buttons.
    static constexpr int kPauseHotkeyButton = 1101;
    static constexpr std::array<int, 3> kCountdownIds{1103, 1104, 1105};
    static constexpr std::array<int32_t, 3> kCountdowns{0, 3, 5};
    static constexpr int kCursorButton = 1107;
    static constexpr int kNotifyButton = 1109;
    static constexpr int kBestButton = 1111;      // 画质优先: the careful GIF
    static constexpr int kOtherSizeButton = 1112; // 其他…: a size target of 1 to 100 MB
    static constexpr int kLanguageLabel = 1113;
    static constexpr std::array<int, 3> kLanguageIds{1114, 1115, 1116}; // 自动, 中文, English
    static constexpr std::array<const char*, 3> kLanguages{"auto", "zh", "en"};
    static constexpr int kLanguageNote = 1117;
    static constexpr int kConfirmButton = 1085;
    static constexpr int kApplyButton = 3;

    explicit CSignSlg(SettingsDialogHost& host);
    ~CSignSlg() override;

    void onCommand(int id) override;

    // What the dialog holds now (for its owner's tests and the picker's caller).
    int32_t chosenFps() const { return m_fps; }
    int32_t chosenTime() const { return m_time; }
    // The size target in megabytes, 1 to 100.
    int32_t chosenMegabytes() const { return m_megabytes; }
    const std::string& chosenLanguage() const { return m_language; }
    // The index in kFrameSizeChoices, -1 while the live limits are none of the choices.
    int32_t chosenFrameSize() const { return m_frameSize; }
    bool chosenDither() const { return m_dither; }
    int32_t chosenCountdown() const { return m_countdown; }
    bool chosenCursor() const { return m_cursor; }
    bool chosenNotify() const { return m_notify; }
    bool chosenBest() const { return m_best; }
    bool pauseHotkeyChanged() const { return m_pauseChanged; }
    const HotkeySpec& newPauseHotkey() const { return m_newPause; }
    bool dirty() const { return m_dirty; }
    bool hotkeyChanged() const { return m_hotkeyChanged; }
    const HotkeySpec& newHotkey() const { return m_newHotkey; }
    // The overlay button laid over control `id`, or null.
    CSelectButton* button(int id) const;

protected:
    void onInitDialog() override;
    void onEditChange(int id) override;

private:
    void select(int id, bool on);
    void choose(int32_t& chosen, int32_t value, int firstId, int newId);
    void markDirty();
    void pickHotkey();
    void pickPauseHotkey();
    void pickInto(HotkeySpec& hotkey, bool pause, bool& changed, CShortcutSettingWnd& button);
    // The hotkey's text, or the trigger the desktop reports where the desktop grants it.
    void showHotkeyInForce(const HotkeySpec& hotkey);
    void apply();
    void cancel();
    int lengthId(int32_t seconds) const;
    int frameSizeId(int32_t choice) const;
    int countdownId(int32_t seconds) const;
    // 1M, 2M or 3M for those, else 其他…
    int sizeId(int32_t megabytes) const;
    void chooseMegabytes(int32_t megabytes);
    void askOtherMegabytes();
    void chooseLanguage(size_t index);

    SettingsDialogHost& m_host;
    // The hotkey the dialog puts back on cancel: the one in force at opening, or the one applied
    // since then.
    HotkeySpec m_hotkeyInForce;
    HotkeySpec m_newHotkey;
    bool m_hotkeyChanged = false;
    bool m_dirty = false;
    int32_t m_fps = 0;
    int32_t m_time = 0;
    int32_t m_megabytes = 0;
    int32_t m_frameSize = -1;
    bool m_dither = false;
    // The pause hotkey, kept as the start/stop one is.
    HotkeySpec m_pauseInForce;
    HotkeySpec m_newPause;
    bool m_pauseChanged = false;
    int32_t m_countdown = 0;
    bool m_cursor = false;
    bool m_notify = true;
    bool m_best = false;
    std::string m_language = "auto";

    std::vector<std::unique_ptr<CSelectButton>> m_buttons;
    std::vector<std::unique_ptr<CNanoWnd>> m_labels;
    CShortcutSettingWnd* m_hotkeyButton = nullptr;
    CShortcutSettingWnd* m_pauseButton = nullptr;
};

} // namespace vp
