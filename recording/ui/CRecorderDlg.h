// The recording toolbar: runs one recording at a time on the inside of the red frame, shows the
// time left and a progress fill, stops at the end of the length or on its button or the hotkey,
// then hands the clip to the works library. A recording may wait for a countdown before its
// first frame, be paused and resumed, or be cancelled, which leaves no work behind. It owns the
// live settings: loaded when it is set up, written once on the way out. One per process, owned by
// the program; user-interface thread only (the capture threads share only the flags below with it).
#pragma once

#include "gifmaking/FrameStore.h"
#include "gifmaking/ThumbnailIndex.h"
#include "platform/DesktopSession.h"
#include "platform/Dialog.h"
#include "settings/RecorderSettings.h"
#include "toolkit/ui/CNanoWnd.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QEventLoop;

namespace vp {

struct CaptureJob;
class CCapWnd;
class CCountdownWnd;
class NewWorkSink;
class RecorderPanelLink;

class CRecorderDlg : public Dialog {
public:
    static constexpr int kTemplateId = 151;
    static constexpr int kStartButton = 1; // the start/stop button (the OK command)
    static constexpr int kCloseButton = 2;
    static constexpr int kRegionButton = 1066;
    static constexpr int kPauseButton = 1067;
    static constexpr int kSideButtonWidth = 36; // the pause and cancel buttons, while recording
    static constexpr int kRecordTimer = 200;
    static constexpr int kRecordPeriodMs = 200;
    static constexpr uint64_t kFinishGraceMs = 500; // after the length, before finishing
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 30;
    static constexpr int kScreenClearPollMs = 2;
    static constexpr uint64_t kScreenClearPatienceMs = 2000;
    // After the countdown's digits left the screen, the windows beneath need a moment to paint
    // the place again (the X server leaves the old pixels until they do).
    static constexpr uint64_t kCountdownSettleMs = 200;

    explicit CRecorderDlg(CCapWnd& frame);
    ~CRecorderDlg() override;

    RecorderSettings settings; // the live settings, loaded in onInitDialog
    std::atomic<uint8_t> recording{0};
    std::atomic<uint8_t> stopRequested{0};
    std::atomic<uint8_t> captureFinished{1};
    std::atomic<uint8_t> paused{0}; // no frame is taken while it is 1
    uint64_t startTime = 0;         // process clock, 0 while idle
    // The desktop's global shortcuts portal took the hotkey and calls OnHotKey itself.
    bool desktopShortcutBound = false;
    // The desktop as the program decided it at start-up: where the pictures come from and
    // whether the windows are X windows. Set by whoever makes the toolbar, before create().
    DesktopSession desktop;

    void SetPanel(RecorderPanelLink* panel) { m_panel = panel; }
    void SetWorksLibrary(NewWorkSink* library) { m_library = library; }
    // The database the thumbnails of new recordings go to (the program's index, loaded at start);
    // without one the toolbar appends to "movies/thumbnail.db" through an index of its own.
    void SetThumbnailIndex(ThumbnailIndex* index) { m_thumbnails = index; }

    // Starts a recording when none runs, otherwise finishes it (the button, the panel's start
    // command and the hotkey end here).
    void OnOK();
    void OnHotKey(int id);
    // Pauses a running recording or resumes a paused one (the pause hotkey, `vorplex --pause`,
    // the pause button); nothing during the countdown, after the length ran out or while idle.
    void TogglePause();
    // Throws the running recording away (the cancel button, `vorplex --cancel`, the tray's
    // "取消录像", the hotkey during the countdown): the capture stops, the clip is deleted, no
    // thumbnail or work is added and the panel comes back. Nothing while idle.
    void Cancel();
    bool CountingDown() const { return m_countdownEndMs != 0; }
    // The recording's length so far: the time since the first frame less the pauses.
    uint64_t RecordedMs() const;
    // The countdown's digits while they are shown, else null.
    const CCountdownWnd* countdownWindow() const;
    CNanoWnd& pauseButton() { return m_pauseButton; }
    CNanoWnd& cancelButton() { return m_cancelButton; }
    // Puts the toolbar below the frame's lower right corner (inside it when a full-screen program
    // has the foreground).
    void PlaceToolbar();
    void SetLabel(const std::string& textUtf8);
    std::string Label() const;
    float Progress() const;
    // Writes "Vorplex.ini" the first time it is called; the destructor calls it too, so every way
    // out of the program writes the settings exactly once.
    void SaveSettingsOnce();
    // Writes "Vorplex.ini" now (the settings dialog applied), with the same bytes as at exit.
    bool WriteSettings() const;

    CStaticBar& button() { return m_button.bar; }

    // Starts the capture thread of a job; std::system_error when the system cannot. Tests put a
    // starter that fails in its place.
    std::function<std::thread(std::unique_ptr<CaptureJob>)> startCaptureThread;

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void onTimer(int id) override;
    // Under XWayland the X11 grab fires while one of our windows has the focus, besides the
    // desktop's own shortcut for the same key: only the desktop's counts once it granted one.
    // The desktop grants no pause shortcut, so the pause hotkey's grab always counts.
    void onHotkey(int id) override {
        if (!desktopShortcutBound || id == kPauseHotkeyId)
            OnHotKey(id);
    }

private:
    void start();
    void finish();
    void endCountdown();
    // The seconds left before the first frame, on the countdown window over `region` and on the
    // toolbar.
    void showCountdown(int32_t seconds, const Rect& region);
    // The time left and the ring's progress after `recordedMs` of recording; returns the share of
    // the length recorded.
    double showRecordingLabel(uint64_t recordedMs);
    // The pause flag the capture thread reads, the frame's look and the pause button's text.
    void setPaused(bool on);
    // The pause and cancel buttons at the right end while recording; the whole width otherwise.
    void showSideButtons(bool on);
    void waitForCapture();
    // Hides our windows over the region (the panel first of all) and opens the capture's gate
    // once they have left the screen.
    void hideWindowsOver(const Rect& region);
    void checkScreenClear();
    // Shows the user a message box once the current event has been handled.
    void tellUser(const std::string& title, const std::string& text);

    CCapWnd& m_frame;
    CNanoWnd m_button;
    CNanoWnd m_pauseButton;
    CNanoWnd m_cancelButton;
    std::unique_ptr<CCountdownWnd> m_countdown;
    uint64_t m_countdownEndMs = 0; // process clock; 0 when no countdown runs
    uint64_t m_pausedAtMs = 0;     // when the current pause began
    uint64_t m_pausedMs = 0;       // the finished pauses of this recording
    bool m_discard = false;        // the recording ends without leaving a work
    RecorderPanelLink* m_panel = nullptr;
    NewWorkSink* m_library = nullptr;
    ThumbnailIndex* m_thumbnails = nullptr;
    ThumbnailIndex m_ownThumbnails;
    std::unique_ptr<FrameStore> m_store;
    std::thread m_capture;
    std::atomic<uint8_t> m_screenClear{1};    // the capture may take frames
    std::vector<QPointer<QWidget>> m_leaving; // windows hidden for the recording, until gone
    uint64_t m_clearDeadline = 0;
    uint64_t m_clearNotBefore = 0; // the gate stays shut until then, even with the screen clear
    QEventLoop* m_captureWait = nullptr; // the finishing wait while it runs
    bool m_finishing = false;
    bool m_wholeMonitorInstead = false;       // said to the user when the recording is done
    std::atomic<bool> m_settingsSaved{false}; // a lost display may save from another thread
};

} // namespace vp
