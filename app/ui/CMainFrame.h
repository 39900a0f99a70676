// The hidden main frame: never shown, titled "<display name> V0.1", owner of the tray icon and its
// menu ("弹出", "退出", and "取消录像" while a recording runs). Closing it ends the program. One
// per process, created by the application object; user-interface thread only.
#pragma once

#include "platform/Window.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <string>

class QMenu;

namespace vp {

class CMainFrame : public Window {
public:
    static constexpr int kTrayIconResource = 128;
    static constexpr int kMenuId = 156;
    static constexpr size_t kTipMaxBytes = 127;

    explicit CMainFrame(std::string displayName);
    ~CMainFrame() override;

    // Creates the (hidden) window and adds the tray icon.
    void Create();
    // The frame's close (the program ends): removes the tray icon and tells onClosed, once. The
    // frame is never shown, and a hidden window is not sent the toolkit's close event.
    void CloseFrame();

    // Shows the recorder panel (the tray's left click and "弹出").
    std::function<void()> showPanel;
    // Whether a recording runs (the menu offers "取消录像" then), and the cancel itself.
    std::function<bool()> recordingRuns;
    std::function<void()> cancelRecording;
    // Called once when the frame closes: the program ends.
    std::function<void()> onClosed;

    // A click on the tray icon: the primary click shows the panel, the context click opens the
    // menu; other activations do nothing.
    void onTrayActivated(QSystemTrayIcon::ActivationReason reason);
    // The tray says whether a recording runs: its tip ends in "录像中" and its icon carries a red
    // dot. Where the desktop lets no frame stay on the screen, this and the toolbar are all the
    // user sees of a running recording.
    void ShowRecordingState(bool recording);

    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    // The tray menu while it is open (tests close it).
    QMenu* openMenu() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void removeTrayIcon();
    void trackTrayMenu();

    std::string m_displayName;
    QIcon m_idleIcon;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QPointer<QMenu> m_menu;
    bool m_closed = false;
};

// The tray's icon while a recording runs: the idle icon with a red dot at its lower right corner.
QIcon RecordingIcon(const QIcon& idle);

// The text cut to at most maxBytes bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, size_t maxBytes);

} // namespace vp
