// The recording toolbar: the view of one RecordingSession on the inside of the red frame. It
// starts the session with the live settings, shows the countdown, the time left and a progress
// fill, the pause and the ring's colour, hides the program's windows over the region, tells the
// user what went wrong, and hands the session's clip to the works library. It owns the live
// settings: loaded when it is set up, written once on the way out. One per process, owned by the
// program; user-interface thread only (the session's capture thread is the session's business).
#pragma once

#include "gifmaking/ThumbnailIndex.h"
#include "platform/CaptureSources.h"
#include "platform/ClockTimer.h"
#include "platform/DesktopSession.h"
#include "platform/Dialog.h"
#include "recording/RecordingSession.h"
#include "settings/RecorderSettings.h"
#include "toolkit/ui/CNanoWnd.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vp {

class CCapWnd;
class CCountdownWnd;
class NewWorkSink;
class RecorderPanelLink;

class CRecorderDlg : public Dialog, private RecordingSession::Events {
public:
    static constexpr int kTemplateId = 151;
    static constexpr int kStartButton = 1; // the start/stop button (the OK command)
    static constexpr int kCloseButton = 2;
    static constexpr int kRegionButton = 1066;
    static constexpr int kPauseButton = 1067;
    static constexpr int kSideButtonWidth = 36; // the pause and cancel buttons, while recording
    static constexpr int kRecordPeriodMs = 200;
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
    // While the desktop's sharing dialog is open: gives the request up, so the dialog goes away
    // and no recording starts (the hotkey, `vorplex --toggle`, the toolbar's x). False when no
    // dialog is waited for.
    bool GiveUpWaiting();
    // The desktop's sharing dialog is being waited for.
    bool WaitingForShare() const { return m_opening; }
    // Throws the running recording away (the cancel button, `vorplex --cancel`, the tray's
    // "取消录像", the hotkey during the countdown): the capture stops, the clip is deleted, no
    // thumbnail or work is added and the panel comes back. Nothing while idle.
    void Cancel();
    // No recording runs and none is being handed over: a start would start one.
    bool Idle() const { return m_session.state() == RecordingSession::State::Idle; }
    bool CountingDown() const { return m_session.state() == RecordingSession::State::CountingDown; }
    const RecordingSession& session() const { return m_session; }
    RecordingSession& session() { return m_session; }
    // The 200 ms tick that drives the session while a recording runs.
    bool RecordTimerRunning() const { return m_recordTimer.isRunning(); }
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
    // "录制动图(6)秒" with the length in force, in the program's language.
    void ShowIdleLabel();
    std::string Label() const;
    float Progress() const;
    // Writes "Vorplex.ini" the first time it is called; the destructor calls it too, so every way
    // out of the program writes the settings exactly once.
    void SaveSettingsOnce();
    // Writes "Vorplex.ini" now (the settings dialog applied), with the same bytes as at exit.
    bool WriteSettings() const;

    CStaticBar& button() { return m_button.bar; }

    // Makes the source of a recording from the backend of this session (the capture-source
    // factory) with the toolbar's options (the token file, the sharing dialog's parent window and
    // the flag that gives the dialog up); tests put a scripted one in its place.
    std::function<RecordingSource(const CaptureRequest& request,
                                  const CaptureSourceOptions& options)>
        makeSource;

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    // Under XWayland the X11 grab fires while one of our windows has the focus, besides the
    // desktop's own shortcut for the same key: only the desktop's counts once it granted one.
    // The desktop grants no pause shortcut, so the pause hotkey's grab always counts.
    void onHotkey(int id) override {
        if (!desktopShortcutBound || id == kPauseHotkeyId)
            OnHotKey(id);
    }

private:
    void start();
    // The session's events.
    void changed(RecordingSession::State state) override;
    void progress(const RecordingProgress& progress) override;
    void ended(const RecordingOutcome& outcome) override;
    void captureThreadEnded() override;
    void endCountdown();
    // The seconds left before the first frame, on the countdown window over `region` and on the
    // toolbar.
    void showCountdown(int32_t seconds, const Rect& region);
    // The time left and the ring's progress after `recordedMs` of recording; returns the share of
    // the length recorded.
    double showRecordingLabel(uint64_t recordedMs);
    // The frame's look and the pause button's text.
    void setPaused(bool on);
    // The pause and cancel buttons at the right end while recording; the whole width otherwise.
    void showSideButtons(bool on);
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
    RecordingSession::State m_shown = RecordingSession::State::Idle; // what the view shows
    RecorderPanelLink* m_panel = nullptr;
    NewWorkSink* m_library = nullptr;
    ThumbnailIndex* m_thumbnails = nullptr;
    ThumbnailIndex m_ownThumbnails;
    std::vector<QPointer<QWidget>> m_leaving; // windows hidden for the recording, until gone
    uint64_t m_clearDeadline = 0;
    uint64_t m_clearNotBefore = 0; // the gate stays shut until then, even with the screen clear
    bool m_opening = false;        // the sharing dialog's wait lets events through: no second start
    std::atomic<uint8_t> m_giveUp{0};         // read by the portal's wait: 1 gives the request up
    bool m_wholeMonitorInstead = false;       // said to the user when the recording is done
    std::atomic<bool> m_settingsSaved{false}; // a lost display may save from another thread
    ClockTimer m_recordTimer;
    // Last, so that it goes first: its capture thread is stopped and joined while the toolbar's
    // members are still there.
    RecordingSession m_session{*this};
};

} // namespace vp
