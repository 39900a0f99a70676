// The recorder panel: the dark, narrow, always-on-top window at the right of the screen with the
// product's name, the settings, minimise and close buttons, the works library under "我的作品",
// and the region, whole-screen and start buttons. It places the region frame, starts recordings
// through the toolbar and ends the program. One per process, made by SetUpRecorder; user-interface
// thread only.
#pragma once

#include "platform/ClockTimer.h"
#include "platform/Dialog.h"
#include "recording/ui/RecorderPanelLink.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CTabDlg.h"

#include <QPointer>

#include <cstdint>
#include <string>

namespace vp {

class CapListHost;

class CCapListDlg : public Dialog, public RecorderPanelLink {
public:
    static constexpr int kTemplateId = 152;
    static constexpr int kCmdClose = 1006;
    static constexpr int kCmdMinimise = 1007;
    static constexpr int kCmdSettings = 1008;
    static constexpr int kCmdRegion = 1072;
    static constexpr int kCmdWholeScreen = 1073;
    static constexpr int kCmdStart = 1068;
    static constexpr int kBlinkPeriodMs = 200;
    static constexpr int kBlinkCount = 6;
    static constexpr int kHeaderHeight = 60;
    static constexpr int kFooterHeight = 80;
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 600;
    static constexpr int kRightOffset = 250; // from the primary monitor's right edge
    static constexpr int kTop = 100;
    static constexpr int kRegionSettleMs = 100; // the panel and frame leave the screen first

    CCapListDlg(CapListHost& host, std::string displayName);
    ~CCapListDlg() override;

    void onCommand(int id) override;

    // RecorderPanelLink
    void HidePanel() override;
    void ShowPanel() override;
    void RunStartCommand() override;

    // "录像(<hotkey>)", or "录像" without a hotkey, from the toolbar's live settings, in the
    // program's language; a key the desktop holds for the program (`desktopKeyText`) is named in
    // its place.
    void UpdateStartLabel(const std::string& desktopKeyText = {});
    void SetStartLabel(const std::string& textUtf8);

    uint8_t armed = 0;
    bool BlinkRunning() const { return m_blink.isRunning(); }
    uint64_t blinkStartMs = 0;
    int blinkCounter = 0;

    CNanoWnd& button(int id);
    CTabDlg* tabDialog() const { return m_tabs; }
    QWidget* libraryPage() const { return m_library; }

protected:
    void onInitDialog() override;
    void onPaint(QPainter& painter) override;

private:
    // The pointer over one of the panel's buttons previews the frame; leaving hides it again
    // unless a recording runs.
    void onButtonPointerMove();
    void onButtonPointerLeave();
    void startBlinking();
    void blink();
    // At the primary monitor's right edge, where the panel first appears.
    void placeOnPrimary();
    // The monitor the panel stands on, in X pixels: what the whole-screen button records.
    Rect panelScreenPixels() const;
    void onStart();
    void onWholeScreen();
    void onRegion();
    void pickRegion(); // once the panel and the frame have left the screen
    void onMinimise();
    void onClose();
    void onSettings();

    CapListHost& m_host;
    std::string m_displayName;
    CNanoWnd m_close, m_minimise, m_settings, m_region, m_wholeScreen, m_start;
    QPointer<CTabDlg> m_tabs;
    QPointer<QWidget> m_library;
    ClockTimer m_blink{[this] { blink(); }};
};

} // namespace vp
