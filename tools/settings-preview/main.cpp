// Shows the settings dialog, or with --picker the hotkey picker with CTRL+SHIFT+A composed, on
// settings of its own, with the hotkey registered for real on a hidden window; for looking at the
// dialogs and taking screenshots. With --quit-after-ms N it ends by itself.
#include "app/ui/CKeyboardDlg.h"
#include "app/ui/CSignSlg.h"
#include "app/ui/SettingsDialogHost.h"
#include "platform/Window.h"
#include "platform/qt/Translations.h"
#include "recording/ui/RegisterHotkey.h"
#include "settings/SettingsTexts.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

class PreviewHost : public vp::SettingsDialogHost {
public:
    vp::RecorderSettings& liveSettings() override { return m_settings; }
    bool registerHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) override {
        return vp::RegisterHotkey(m_settings.hotkey, &m_window, ctrl, alt, shift, key);
    }
    void setRecorderIdleLabel(const std::string& text) override {
        std::printf("toolbar: %s\n", text.c_str());
    }
    void setStartButtonLabel(const std::string& text) override {
        std::printf("start button: %s\n", text.c_str());
    }
    // The preview keeps the settings to itself: applying writes no file.
    void saveSettings() override { std::printf("settings applied\n"); }

private:
    vp::RecorderSettings m_settings;
    vp::Window m_window;
};

int indexOfKey(const char* text) {
    const auto& keys = vp::CKeyboardDlg::keys();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (std::strcmp(keys[i].text, text) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // In the desktop's language, as the program chooses it.
    vp::InstallTranslations(vp::ChooseLanguage("auto", QLocale::system().name().toStdString()));
    int quitAfterMs = 0;
    bool picker = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after-ms") == 0 && i + 1 < argc) {
            quitAfterMs = std::stoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--picker") == 0) {
            picker = true;
        }
    }
    if (quitAfterMs > 0) {
        QTimer::singleShot(quitAfterMs, [] { std::_Exit(0); });
    }

    PreviewHost host;
    host.registerHotkey(0, 0, 0, vp::kKeyF9);
    if (picker) {
        vp::CKeyboardDlg dialog(host.liveSettings().hotkey, host);
        QTimer::singleShot(100, [&dialog] {
            const auto& keys = vp::CKeyboardDlg::keys();
            for (int index :
                 {vp::CKeyboardDlg::kCtrlIndex, vp::CKeyboardDlg::kShiftIndex, indexOfKey("A")}) {
                dialog.onCommand(keys[static_cast<size_t>(index)].controlId);
            }
        });
        const int result = dialog.doModal();
        std::printf("picker: result %d, accepted %d, %s, registered %s\n", result,
                    int{dialog.accepted}, vp::HotkeyText(dialog.hotkey).c_str(),
                    vp::HotkeyText(host.liveSettings().hotkey).c_str());
        return 0;
    }
    vp::CSignSlg dialog(host);
    dialog.doModal();
    return 0;
}
