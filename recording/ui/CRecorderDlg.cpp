#include "recording/ui/CRecorderDlg.h"

#include "platform/CaptureSources.h"
#include "platform/Desktop.h"
#include "platform/DesktopServices.h"
#include "platform/ForegroundWindow.h"
#include "platform/HiddenWindows.h"
#include "platform/ScreenPixels.h"
#include "platform/WindowHotkeys.h"
#include "recording/CaptureThread.h"
#include "recording/FrameGeometry.h"
#include "recording/NewClip.h"
#include "recording/NewWorkSink.h"
#include "recording/RecorderLabels.h"
#include "recording/RecordingFault.h"
#include "recording/ScreenShareMessages.h"
#include "recording/Watermark.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CCountdownWnd.h"
#include "recording/ui/RecorderPanelLink.h"
#include "recording/ui/RegisterHotkey.h"
#include "settings/AppPaths.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <system_error>
#include <tuple>

#include <unistd.h>

#include <ctime>

namespace vp {

namespace {

DialogTemplate toolbarTemplate() {
    return {
        CRecorderDlg::kTemplateId,
        240,
        24,
        "",
        {
            {CRecorderDlg::kStartButton, ControlKind::Button, "开始录像",
             Rect::fromSize(0, 0, 190, 24)},
            {CRecorderDlg::kCloseButton, ControlKind::Button, "x", Rect::fromSize(216, 0, 24, 24)},
            {CRecorderDlg::kRegionButton, ControlKind::Button, "选区",
             Rect::fromSize(190, 0, 26, 24)},
            {CRecorderDlg::kPauseButton, ControlKind::Button, "暂停", Rect::fromSize(0, 0, 24, 24),
             true},
        }};
}

} // namespace

CRecorderDlg::CRecorderDlg(CCapWnd& frame)
    : Dialog(toolbarTemplate(), nullptr, Qt::Tool), m_frame(frame) {
    startCaptureThread = [](std::unique_ptr<CaptureJob> job) {
        return std::thread(CaptureThread, std::move(job));
    };
    makeTopmostToolWindow();
    setEraseColour(kDarkBackground);
}

CRecorderDlg::~CRecorderDlg() {
    if (m_capture.joinable()) {
        // The program ends during a recording: stop the threads rather than leave them running.
        stopRequested.store(1, std::memory_order_release);
        m_capture.join();
    }
    SaveSettingsOnce();
    if (settings.hotkey.registered) {
        UnregisterWindowHotkey(this, kHotkeyId);
    }
    if (settings.pauseHotkey.registered) {
        UnregisterWindowHotkey(this, kPauseHotkeyId);
    }
    if (m_frame.toolbar() == this) {
        m_frame.SetToolbar(nullptr);
    }
}

void CRecorderDlg::onInitDialog() {
    // Placed just below the frame: a compositor's shadow would reach into the recorded picture.
    declineShadow();
    RecorderSettings loaded = ZeroedSettings();
    if (LoadSettings(kSettingsFileName, loaded)) {
        settings = loaded;
    }
    const HotkeySpec wanted = settings.hotkey;
    if (wanted.isSet()) {
        RegisterHotkey(settings.hotkey, this, wanted.ctrl, wanted.alt, wanted.shift, wanted.key);
    }
    const HotkeySpec pause = settings.pauseHotkey;
    if (pause.isSet()) {
        RegisterHotkey(settings.pauseHotkey, this, pause.ctrl, pause.alt, pause.shift, pause.key,
                       kPauseHotkeyId);
    }

    m_button.attachAsButton(*this, kStartButton, "");
    CStaticBar& bar = m_button.bar;
    bar.progressMode = true;
    bar.textStyle.face = "微软雅黑";
    bar.textStyle.size = 14;
    bar.textStyle.renderingHint = 4;
    bar.textStyle.shadow = true;
    bar.textStyle.bold = true;
    bar.progressColour = 0x83C02E;
    showControl(kRegionButton, false);
    // The pause and cancel buttons: plain small buttons, shown at the right end while recording.
    for (auto [overlay, id, text] : {std::tuple{&m_pauseButton, kPauseButton, "暂停"},
                                     std::tuple{&m_cancelButton, kCloseButton, "x"}}) {
        overlay->attachAsButton(*this, id, text);
        overlay->bar.textStyle.face = "微软雅黑";
        overlay->bar.textStyle.size = 12;
        overlay->bar.textStyle.bold = true;
        overlay->bar.tooltip = id == kPauseButton ? "暂停/继续录像" : "取消录像，不保存";
    }

    SetLabel(IdleLabel(settings.time));

    resize(kWidth, kHeight);
    showSideButtons(false);
}

void CRecorderDlg::showSideButtons(bool on) {
    const int sides = on ? 2 * kSideButtonWidth : 0;
    m_button.moveOverlay(0, 0, kWidth - sides, kHeight);
    m_pauseButton.moveOverlay(kWidth - 2 * kSideButtonWidth, 0, kSideButtonWidth, kHeight);
    m_cancelButton.moveOverlay(kWidth - kSideButtonWidth, 0, kSideButtonWidth, kHeight);
    for (CNanoWnd* side : {&m_pauseButton, &m_cancelButton}) {
        if (on) {
            side->show();
            side->shown = true;
        } else {
            side->hideOverlay();
        }
    }
}

void CRecorderDlg::onCommand(int id) {
    if (id == kStartButton) {
        OnOK();
    } else if (id == kPauseButton) {
        TogglePause();
    } else if (id == kCloseButton) {
        Cancel();
    }
    // The hidden region button and the cancel command do nothing.
}

void CRecorderDlg::SetLabel(const std::string& textUtf8) {
    m_button.setOverlayText(textUtf8);
}

std::string CRecorderDlg::Label() const {
    return m_button.bar.text();
}

float CRecorderDlg::Progress() const {
    return m_button.bar.progress;
}

void CRecorderDlg::PlaceToolbar() {
    const QRect f = m_frame.geometry();
    const Point p =
        ToolbarPosition(Rect::fromSize(f.x(), f.y(), f.width(), f.height()), width(), height(),
                        ForegroundCoversDesktop(desktop.windows), desktopRect());
    move(p.x, p.y);
}

void CRecorderDlg::OnOK() {
    if (m_finishing) {
        return; // the wait for the writer lets events through; one recording at a time
    }
    if (recording.load() == 0) {
        start();
    } else if (CountingDown()) {
        Cancel(); // nothing recorded yet: stopping now keeps nothing
    } else {
        finish();
    }
}

void CRecorderDlg::OnHotKey(int id) {
    if ((id != kHotkeyId && id != kPauseHotkeyId) || QApplication::activeModalWidget()) {
        return; // a dialog of ours is open (settings, hotkey picker): it has the user's attention
    }
    if (id == kPauseHotkeyId) {
        TogglePause();
        return;
    }
    const uint8_t finished = captureFinished.load(std::memory_order_acquire);
    const uint8_t running = recording.load();
    if (finished == 1 && running == 0) {
        if (m_panel) {
            m_panel->RunStartCommand();
        } else {
            OnOK();
        }
    } else if (finished == 0 && running == 1) {
        OnOK();
    }
    // Finished but still recording: the length ran out and the timer finishes the recording.
}

void CRecorderDlg::tellUser(const std::string& title, const std::string& text) {
    // After the current handler: the recording's windows are settled before the box waits.
    QTimer::singleShot(0, this,
                       [title, text] { desktopServices().showError(nullptr, title, text); });
}

void CRecorderDlg::start() {
    const Rect region = m_frame.RecordingRegion();
    // On a Wayland session the pixels come through the desktop's screen-cast portal, opened here
    // so its dialog (shown only while no restore token holds) belongs to this start; the X
    // display is opened by the capture thread itself.
    std::unique_ptr<CaptureSource> source;
    if (desktop.capture == CaptureBackend::Portal) {
        std::string error;
        CaptureSourceOptions options;
        options.tokenPath = kScreenCastTokenFile; // in the data folder, the current directory
        source = MakeCaptureSource(CaptureBackend::Portal, options, &error);
        CaptureRequest request{
            .region = region, .fps = settings.fps, .pointer = settings.more.cursor};
        if (desktop.x11Windows())
            request.x11Screens = EveryScreenPixels(); // the frame is placed in XWayland's pixels
        m_finishing = true; // the dialog's wait lets events through: no second start meanwhile
        const bool opened = source != nullptr && source->open(request, &error);
        m_finishing = false;
        if (!opened) {
            // Nothing is recorded: the frame and the toolbar go, the panel stays for another try.
            m_frame.hide();
            hide();
            tellUser(kScreenShareTitle,
                     ScreenShareProblemText(
                         source != nullptr ? source->problem() : CaptureProblem::NoPortal, error));
            return;
        }
        m_wholeMonitorInstead = source->recordsWholeMonitorInstead();
    }
    NewClip clip;
    const auto shownWork = [this](const std::string& name) {
        return m_library != nullptr && m_library->HasWork(name);
    };
    if (!CreateNewClip(std::time(nullptr), shownWork, clip)) {
        // Nothing can be recorded: the frame and the toolbar go, the panel stays for another try.
        m_frame.hide();
        hide();
        tellUser(kStartFailedTitle, StartFailedText(clip.error, MakeAppPath("movies")));
        return;
    }
    recording = 1;
    m_store = std::make_unique<FrameStore>();
    m_store->name = clip.name;
    m_store->clipPath = clip.path;

    auto job = std::make_unique<CaptureJob>();
    job->store = m_store.get();
    job->fps = settings.fps;
    job->sign = settings.sign;
    job->finished = &captureFinished;
    job->stop = &stopRequested;
    job->screenClear = &m_screenClear;
    job->paused = &paused;
    // Runs on the capture thread, which the toolbar joins before it is destroyed.
    job->onFinished = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_captureWait && captureFinished.load(std::memory_order_acquire) == 1)
                    m_captureWait->quit();
            },
            Qt::QueuedConnection);
    };
    job->source = std::move(source);
    job->left = region.left;
    job->top = region.top;
    job->right = region.right;
    job->bottom = region.bottom;
    job->widthMax = settings.widthMax;
    job->heightMax = settings.heightMax;
    job->decorate = MakeWatermark(settings.sign);
    job->pointer = settings.more.cursor;

    startTime = tickCountMs();
    SetLabel(kStartingLabel);
    paused.store(0, std::memory_order_release);
    m_pausedMs = 0;
    m_discard = false;
    const int32_t countdown = settings.more.countdown;
    m_countdownEndMs = countdown > 0 ? startTime + uint64_t(countdown) * 1000 : 0;
    m_clearNotBefore = 0;

    // The thread clears both flags itself; clearing them before it starts lets the hotkey see a
    // running recording at once.
    captureFinished.store(0, std::memory_order_release);
    stopRequested.store(0, std::memory_order_release);
    m_screenClear.store(0, std::memory_order_release);
    try {
        m_capture = startCaptureThread(std::move(job));
    } catch (const std::system_error&) {
        // Out of threads or memory: nothing was recorded, and the next start may well succeed.
        ::unlink(m_store->clipPath.c_str()); // the empty clip that reserved the name
        m_store.reset();
        recording = 0;
        startTime = 0;
        m_countdownEndMs = 0;
        captureFinished.store(1, std::memory_order_release);
        SetLabel(kCannotStartLabel);
        return;
    }

    hideWindowsOver(region);
    m_frame.SetRecording(true);
    showSideButtons(true);
    if (CountingDown()) {
        // Shown after the windows over the region left, and gone before the first frame.
        if (!m_countdown)
            m_countdown = std::make_unique<CCountdownWnd>();
        showCountdown(countdown, region);
    }
    setTimer(kRecordTimer, kRecordPeriodMs);
}

void CRecorderDlg::endCountdown() {
    m_countdownEndMs = 0;
    startTime = tickCountMs(); // the length runs from the first frame
    if (m_countdown) {
        m_countdown->hide();
        m_leaving.emplace_back(m_countdown.get());
    }
    m_clearDeadline = tickCountMs() + kScreenClearPatienceMs;
    m_clearNotBefore = tickCountMs() + kCountdownSettleMs;
    showRecordingLabel(RecordedMs());
    checkScreenClear();
}

const CCountdownWnd* CRecorderDlg::countdownWindow() const {
    return m_countdown && m_countdown->isVisible() ? m_countdown.get() : nullptr;
}

uint64_t CRecorderDlg::RecordedMs() const {
    if (recording.load() == 0 || CountingDown())
        return 0;
    const uint64_t now = tickCountMs();
    const uint64_t pausing = paused.load() == 1 ? now - m_pausedAtMs : 0;
    return now - startTime - m_pausedMs - pausing;
}

void CRecorderDlg::showCountdown(int32_t seconds, const Rect& region) {
    m_countdown->ShowSeconds(seconds, region);
    SetLabel(CountdownLabel(seconds, HotkeyText(settings.hotkey)));
}

double CRecorderDlg::showRecordingLabel(uint64_t recordedMs) {
    const double ratio = RecordingRatio(recordedMs, settings.time);
    SetLabel(RecordingLabel(RemainingSeconds(ratio, settings.time), HotkeyText(settings.hotkey)));
    m_button.bar.setProgress(static_cast<float>(ratio));
    return ratio;
}

void CRecorderDlg::setPaused(bool on) {
    paused.store(on ? 1 : 0, std::memory_order_release);
    m_frame.SetPaused(on);
    m_pauseButton.setOverlayText(on ? "继续" : "暂停");
}

void CRecorderDlg::TogglePause() {
    if (recording.load() == 0 || m_finishing || CountingDown() ||
        stopRequested.load(std::memory_order_acquire) == 1) {
        return; // nothing runs, or nothing is left to pause
    }
    const uint64_t now = tickCountMs();
    if (paused.load() == 0) {
        setPaused(true);
        m_pausedAtMs = now;
        SetLabel(PausedLabel(HotkeyText(settings.pauseHotkey)));
    } else {
        m_pausedMs += now - m_pausedAtMs;
        setPaused(false);
        showRecordingLabel(RecordedMs());
    }
}

void CRecorderDlg::Cancel() {
    if (recording.load() == 0) {
        return;
    }
    m_discard = true;
    if (m_finishing) {
        return; // the finishing wait runs: finish() throws the recording away once it is over
    }
    finish();
}

void CRecorderDlg::hideWindowsOver(const Rect& region) {
    // The panel leaves, and so does a hint window over the region (the start button's); the
    // share window was hidden by the start command, and the frame and this toolbar stay in sight.
    const QRect area(region.left, region.top, region.width(), region.height());
    m_leaving.clear();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const bool isPanel =
            m_panel != nullptr && dynamic_cast<RecorderPanelLink*>(window) == m_panel;
        if (!window->isVisible() || (!isPanel && window->windowType() != Qt::ToolTip) ||
            !window->frameGeometry().intersects(area)) {
            continue;
        }
        m_leaving.emplace_back(window);
        window->hide();
    }
    if (m_panel) {
        m_panel->HidePanel(); // also when it lies elsewhere: it is never shown while recording
    }
    // The first frame waits until the display server has taken them off the screen, window
    // manager frames included, which hiding only asks for. Should that never be seen, the
    // recording goes on after a while all the same.
    m_clearDeadline = tickCountMs() + kScreenClearPatienceMs;
    checkScreenClear();
}

void CRecorderDlg::checkScreenClear() {
    if (recording.load() == 0 || CountingDown() ||
        m_screenClear.load(std::memory_order_acquire) == 1) {
        return; // the countdown's end opens the gate
    }
    const uint64_t now = tickCountMs();
    if ((now >= m_clearNotBefore && WindowsLeftScreen(m_leaving, desktop.windows)) ||
        now >= m_clearDeadline) {
        m_leaving.clear();
        m_screenClear.store(1, std::memory_order_release);
        return;
    }
    QTimer::singleShot(kScreenClearPollMs, this, [this] { checkScreenClear(); });
}

void CRecorderDlg::onTimer(int id) {
    if (id != kRecordTimer || recording.load() == 0) {
        return;
    }
    if (m_store && m_store->writeFailed.load(std::memory_order_acquire) == 1) {
        // The clip takes no more frames (a full disk): what it holds is kept, and recording on
        // would only lose the rest.
        m_button.bar.setProgress(0);
        finish();
        return;
    }
    if (CountingDown()) {
        const uint64_t now = tickCountMs();
        if (now >= m_countdownEndMs) {
            endCountdown();
        } else {
            const auto left = static_cast<int32_t>((m_countdownEndMs - now + 999) / 1000);
            showCountdown(left, m_frame.RecordingRegion());
        }
        return;
    }
    if (paused.load() == 1) {
        return; // the time left stands still, and so does the label
    }
    // The length counts recorded time only: the pauses are left out.
    const uint64_t elapsed = RecordedMs();
    const double ratio = showRecordingLabel(elapsed);
    if (ratio >= 1.0) {
        SetLabel(kFinishingLabel);
        stopRequested.store(1, std::memory_order_release);
    }
    if (elapsed >= static_cast<uint64_t>(settings.time) * 1000 + kFinishGraceMs) {
        m_button.bar.setProgress(0);
        SetLabel("");
        finish();
    }
}

void CRecorderDlg::waitForCapture() {
    if (captureFinished.load(std::memory_order_acquire) == 1) {
        return;
    }
    // Keep painting and answering while the writer drains the store; the capture thread's last
    // act queues the wake-up, which this loop is the first to run.
    QEventLoop loop;
    m_captureWait = &loop;
    loop.exec();
    m_captureWait = nullptr;
}

void CRecorderDlg::finish() {
    m_finishing = true;
    killTimer(kRecordTimer);
    stopRequested.store(1, std::memory_order_release);
    waitForCapture();
    if (m_capture.joinable()) {
        m_capture.join(); // the finished flag is its last act, so this returns at once
    }
    stopRequested.store(0, std::memory_order_release);

    const bool writeFailed = m_store->writeFailed.load(std::memory_order_acquire) == 1;
    const int32_t framesWritten = m_store->framesWritten.load(std::memory_order_relaxed);
    const bool discard = m_discard;
    if (discard) {
        // Cancelled: nothing of the recording stays, on disk or in the works.
        ::unlink(m_store->clipPath.c_str());
    } else if (writeFailed && framesWritten == 0) {
        // The clip holds nothing: no work to show, convert or delete.
        ::unlink(m_store->clipPath.c_str());
    } else {
        ThumbnailIndex& thumbnails = m_thumbnails ? *m_thumbnails : m_ownThumbnails;
        AddThumbnail(thumbnails, m_store->name, m_store->thumbnailWidth, m_store->thumbnailHeight,
                     m_store->thumbnail);
        if (m_library) {
            m_library->AddRecordedWork(m_store->clipPath);
        }
    }
    if (writeFailed && !discard) {
        tellUser(kWriteFailedTitle,
                 WriteFailedText(m_store->writeError.load(std::memory_order_relaxed),
                                 MakeAppPath("movies"), framesWritten,
                                 m_store->frames.empty() ? 0 : m_store->frames[0].delayMs));
    }
    m_store.reset();
    recording = 0;
    startTime = 0;
    setPaused(false);
    m_discard = false;
    m_countdownEndMs = 0;
    if (m_countdown)
        m_countdown->hide();
    showSideButtons(false);

    if (m_wholeMonitorInstead) {
        m_wholeMonitorInstead = false;
        if (!discard) // a cancelled recording leaves no work to say anything about
            tellUser(kScreenShareTitle, WholeMonitorRecordedText());
    }
    SetLabel(discard ? IdleLabel(settings.time) : kFinishingLabel);
    if (m_panel) {
        m_panel->ShowPanel();
    }
    m_frame.hide();
    m_frame.SetRecording(false);
    hide();
    m_finishing = false;
}

void CRecorderDlg::SaveSettingsOnce() {
    if (!isCreated() || m_settingsSaved.exchange(true)) {
        return; // never set up (the file keeps what it holds), or saved already
    }
    WriteSettings();
}

bool CRecorderDlg::WriteSettings() const {
    return SaveSettings(kSettingsFileName, settings);
}

} // namespace vp
