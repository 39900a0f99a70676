#include "recording/ui/CRecorderDlg.h"

#include "platform/CaptureSources.h"
#include "platform/Desktop.h"
#include "platform/DesktopServices.h"
#include "platform/ForegroundWindow.h"
#include "platform/HiddenWindows.h"
#include "platform/ScreenPixels.h"
#include "platform/WindowHotkeys.h"
#include "platform/qt/Translations.h"
#include "recording/FrameGeometry.h"
#include "recording/MonitorGeometry.h"
#include "recording/NewWorkSink.h"
#include "recording/RecorderLabels.h"
#include "recording/RecordingFault.h"
#include "recording/ScreenShareMessages.h"
#include "recording/Watermark.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CCountdownWnd.h"
#include "recording/ui/PortalParentOf.h"
#include "recording/ui/RecorderPanelLink.h"
#include "recording/ui/RecordingTexts.h"
#include "recording/ui/RegisterHotkey.h"
#include "settings/AppPaths.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <tuple>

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
            {CRecorderDlg::kStartButton, ControlKind::Button,
             translatedText("Recording", "开始录像"), Rect::fromSize(0, 0, 190, 24)},
            {CRecorderDlg::kCloseButton, ControlKind::Button, "x", Rect::fromSize(216, 0, 24, 24)},
            {CRecorderDlg::kRegionButton, ControlKind::Button, translatedText("Recording", "选区"),
             Rect::fromSize(190, 0, 26, 24)},
            {CRecorderDlg::kPauseButton, ControlKind::Button, translatedText("Recording", "暂停"),
             Rect::fromSize(0, 0, 24, 24), true},
        }};
}

} // namespace

CRecorderDlg::CRecorderDlg(CCapWnd& frame)
    : Dialog(toolbarTemplate(), nullptr, Qt::Tool), m_frame(frame),
      m_recordTimer([this] { m_session.tick(tickCountMs()); }) {
    makeSource = [this](const CaptureRequest& request, const CaptureSourceOptions& options) {
        return MakeRecordingSource(desktop.capture, options, request);
    };
    makeTopmostToolWindow();
    setEraseColour(kDarkBackground);
}

CRecorderDlg::~CRecorderDlg() {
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
    for (auto [overlay, id, text, tooltip] :
         {std::tuple{&m_pauseButton, kPauseButton, translatedText("Recording", "暂停"),
                     translatedText("Recording", "暂停/继续录像")},
          std::tuple{&m_cancelButton, kCloseButton, std::string("x"),
                     translatedText("Recording", "取消录像，不保存")}}) {
        overlay->attachAsButton(*this, id, text);
        overlay->bar.textStyle.face = "微软雅黑";
        overlay->bar.textStyle.size = 12;
        overlay->bar.textStyle.bold = true;
        overlay->bar.tooltip = tooltip;
    }

    ShowIdleLabel();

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

void CRecorderDlg::ShowIdleLabel() {
    SetLabel(translatedText(IdleLabel(settings.time)));
}

std::string CRecorderDlg::Label() const {
    return m_button.bar.text();
}

float CRecorderDlg::Progress() const {
    return m_button.bar.progress;
}

void CRecorderDlg::PlaceToolbar() {
    const QRect f = m_frame.geometry();
    const Rect frame = Rect::fromSize(f.x(), f.y(), f.width(), f.height());
    // The toolbar stays on the monitor that holds most of the region, where the user looks.
    const std::vector<Rect> monitors = everyScreenRect();
    const std::optional<size_t> monitor = MonitorOf(monitors, frame);
    const Point p =
        ToolbarPosition(frame, width(), height(), ForegroundCoversDesktop(desktop.windows),
                        monitor ? monitors[*monitor] : desktopRect());
    move(p.x, p.y);
}

void CRecorderDlg::OnOK() {
    using State = RecordingSession::State;
    if (GiveUpWaiting()) {
        return; // the sharing dialog's wait lets events through; one recording at a time
    }
    switch (m_session.state()) {
    case State::Idle:
        start();
        return;
    case State::Draining:
        return; // the clip is on its way to the library
    default:
        m_session.stop(); // during the countdown nothing is recorded yet, and nothing is kept
        return;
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
    if (Idle() && !m_opening) {
        if (m_panel) {
            m_panel->RunStartCommand();
        } else {
            OnOK();
        }
    } else {
        OnOK(); // after the length ran out, the session finishes by itself
    }
}

void CRecorderDlg::tellUser(const std::string& title, const std::string& text) {
    // After the current handler: the recording's windows are settled before the box waits.
    QTimer::singleShot(0, this,
                       [title, text] { desktopServices().showError(nullptr, title, text); });
}

void CRecorderDlg::start() {
    const Rect region = m_frame.RecordingRegion();
    // On a Wayland session the pixels come through the desktop's screen-cast portal, opened now
    // so its dialog (shown only while no restore token holds) belongs to this start; the X
    // display's source is opened by the capture thread itself.
    CaptureRequest request{.region = region, .fps = settings.fps, .pointer = settings.more.cursor};
    if (desktop.x11Windows())
        request.x11Screens = EveryScreenPixels(); // the frame is placed in XWayland's pixels
    const bool dialogMayShow = desktop.capture == CaptureBackend::Portal;
    if (dialogMayShow) {
        // The desktop's dialog may take a while to be answered: the toolbar says what it waits
        // for, and its x gives the wait up.
        SetLabel(translatedText("Recording", kWaitingForShareLabel));
        m_cancelButton.moveOverlay(kWidth - kSideButtonWidth, 0, kSideButtonWidth, kHeight);
        m_button.moveOverlay(0, 0, kWidth - kSideButtonWidth, kHeight);
        m_cancelButton.show();
        m_cancelButton.shown = true;
    }
    CaptureSourceOptions options;
    options.tokenPath = kScreenCastTokenFile; // in the data folder, the current directory
    options.cancel = &m_giveUp;
    // The dialog belongs to the toolbar that asked (or the panel, when the toolbar is not up):
    // tied to it, the desktop shows it above a full-screen program.
    const QWidget* asking = isVisible() ? this : dynamic_cast<const QWidget*>(m_panel);
    options.parentWindow = PortalParentOf(asking, desktop);
    m_giveUp.store(0, std::memory_order_release);
    m_opening = true;
    RecordingSource made = makeSource(request, options);
    m_opening = false;
    if (dialogMayShow)
        showSideButtons(false);
    if (made.source == nullptr) {
        // Nothing is recorded: the frame and the toolbar go, the panel stays for another try.
        m_frame.hide();
        hide();
        ShowIdleLabel();
        // Given up by the user: the dialog went away as asked, and nothing needs saying.
        if (made.problem != CaptureProblem::GivenUp)
            tellUser(translatedText("Recording", kScreenShareTitle),
                     translatedText("Recording", ScreenShareProblemText(made.problem)));
        return;
    }
    m_wholeMonitorInstead = made.opened && made.source->recordsWholeMonitorInstead();

    RecordingOrder order;
    order.fps = settings.fps;
    order.lengthSeconds = settings.time;
    order.countdownSeconds = settings.more.countdown;
    order.widthMax = settings.widthMax;
    order.heightMax = settings.heightMax;
    order.sign = settings.sign;
    order.decorate = MakeWatermark(settings.sign);
    order.pointer = settings.more.cursor;
    order.region = region;
    order.sourceOpened = made.opened;
    order.startedAt = std::time(nullptr);
    order.nameTaken = [this](const std::string& name) {
        return m_library != nullptr && m_library->HasWork(name);
    };
    order.moviesFolder = MakeAppPath("movies");

    m_clearNotBefore = 0;
    SetLabel(translatedText("Recording", kStartingLabel));
    switch (m_session.start(order, std::move(made.source), tickCountMs())) {
    case RecordingSession::StartResult::Started:
        m_recordTimer.start(kRecordPeriodMs);
        return;
    case RecordingSession::StartResult::ClipNotCreated:
        // Nothing can be recorded: the frame and the toolbar go, the panel stays for another try.
        m_frame.hide();
        hide();
        tellUser(translatedText("Recording", kStartFailedTitle),
                 translatedText(StartFailedText(m_session.startError(), order.moviesFolder)));
        return;
    case RecordingSession::StartResult::ThreadNotStarted:
        // Out of threads or memory: the next start may well succeed.
        SetLabel(translatedText("Recording", kCannotStartLabel));
        return;
    case RecordingSession::StartResult::Ignored:
        return;
    }
}

void CRecorderDlg::changed(RecordingSession::State state) {
    using State = RecordingSession::State;
    const State was = m_shown;
    m_shown = state;
    if (was == State::Idle && state != State::Idle) {
        hideWindowsOver(m_session.order().region);
        m_frame.SetRecording(true);
        showSideButtons(true);
    }
    switch (state) {
    case State::CountingDown:
        // Shown after the windows over the region left, and gone before the first frame.
        if (!m_countdown)
            m_countdown = std::make_unique<CCountdownWnd>();
        showCountdown(m_session.order().countdownSeconds, m_session.order().region);
        return;
    case State::WaitingForScreen:
    case State::Recording:
        if (was == State::CountingDown)
            endCountdown();
        else if (was == State::Paused)
            setPaused(false);
        return;
    case State::Paused:
        setPaused(true);
        SetLabel(translatedText(PausedLabel(HotkeyText(settings.pauseHotkey))));
        return;
    case State::Draining:
        if (m_countdown)
            m_countdown->hide();
        // The length ran out: the clip follows shortly. A stop or a cancel ends in a moment.
        if (m_session.drainReason() == RecordingOutcome::Reason::LengthRanOut)
            SetLabel(translatedText("Recording", kFinishingLabel));
        return;
    case State::Idle:
        m_recordTimer.stop();
        return;
    }
}

void CRecorderDlg::progress(const RecordingProgress& progress) {
    if (CountingDown()) {
        showCountdown(progress.countdownSeconds, m_frame.RecordingRegion());
        return;
    }
    showRecordingLabel(progress.recordedMs);
}

void CRecorderDlg::captureThreadEnded() {
    // On the capture thread, which the session joins before the toolbar is gone.
    QMetaObject::invokeMethod(
        this, [this] { m_session.captureEnded(); }, Qt::QueuedConnection);
}

void CRecorderDlg::ended(const RecordingOutcome& outcome) {
    using Reason = RecordingOutcome::Reason;
    m_recordTimer.stop();
    if (outcome.reason == Reason::LengthRanOut || outcome.reason == Reason::WriteFailed)
        m_button.bar.setProgress(0);
    if (!outcome.clipPath.empty()) {
        ThumbnailIndex& thumbnails = m_thumbnails ? *m_thumbnails : m_ownThumbnails;
        AddThumbnail(thumbnails, outcome.name, outcome.thumbnailWidth, outcome.thumbnailHeight,
                     outcome.thumbnail);
        if (m_library) {
            m_library->AddRecordedWork(outcome.clipPath);
        }
    }
    if (outcome.kind == RecordingOutcome::Kind::Fault)
        tellUser(translatedText("Recording", kWriteFailedTitle), translatedText(outcome.faultText));
    const bool discard = outcome.kind == RecordingOutcome::Kind::Nothing;
    setPaused(false);
    if (m_countdown)
        m_countdown->hide();
    showSideButtons(false);

    if (m_wholeMonitorInstead) {
        m_wholeMonitorInstead = false;
        if (!discard) // a cancelled recording leaves no work to say anything about
            tellUser(translatedText("Recording", kScreenShareTitle),
                     translatedText("Recording", WholeMonitorRecordedText()));
    }
    if (discard)
        ShowIdleLabel();
    else
        SetLabel(translatedText("Recording", kFinishingLabel));
    if (m_panel) {
        m_panel->ShowPanel();
    }
    m_frame.hide();
    m_frame.SetRecording(false);
    hide();
}

void CRecorderDlg::endCountdown() {
    if (m_countdown) {
        m_countdown->hide();
        m_leaving.emplace_back(m_countdown.get());
    }
    m_clearDeadline = tickCountMs() + kScreenClearPatienceMs;
    m_clearNotBefore = tickCountMs() + kCountdownSettleMs;
    checkScreenClear();
}

const CCountdownWnd* CRecorderDlg::countdownWindow() const {
    return m_countdown && m_countdown->isVisible() ? m_countdown.get() : nullptr;
}

uint64_t CRecorderDlg::RecordedMs() const {
    return m_session.recordedMs(tickCountMs());
}

void CRecorderDlg::showCountdown(int32_t seconds, const Rect& region) {
    m_countdown->ShowSeconds(seconds, region);
    SetLabel(translatedText(CountdownLabel(seconds, HotkeyText(settings.hotkey))));
}

double CRecorderDlg::showRecordingLabel(uint64_t recordedMs) {
    const double ratio = RecordingRatio(recordedMs, settings.time);
    SetLabel(translatedText(
        RecordingLabel(RemainingSeconds(ratio, settings.time), HotkeyText(settings.hotkey))));
    m_button.bar.setProgress(static_cast<float>(ratio));
    return ratio;
}

void CRecorderDlg::setPaused(bool on) {
    m_frame.SetPaused(on);
    m_pauseButton.setOverlayText(on ? translatedText("Recording", "继续")
                                    : translatedText("Recording", "暂停"));
}

void CRecorderDlg::TogglePause() {
    if (m_opening)
        return;
    m_session.togglePause(tickCountMs());
}

bool CRecorderDlg::GiveUpWaiting() {
    if (!m_opening)
        return false;
    m_giveUp.store(1, std::memory_order_release);
    return true;
}

void CRecorderDlg::Cancel() {
    if (GiveUpWaiting())
        return;
    m_session.cancel();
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
    using State = RecordingSession::State;
    const State state = m_session.state();
    if (state != State::WaitingForScreen && state != State::Paused) {
        return; // the countdown's end opens the gate; a recording that moved on needs none
    }
    const uint64_t now = tickCountMs();
    if ((now >= m_clearNotBefore && WindowsLeftScreen(m_leaving, desktop.windows)) ||
        now >= m_clearDeadline) {
        m_leaving.clear();
        m_session.screenClear(now);
        return;
    }
    QTimer::singleShot(kScreenClearPollMs, this, [this] { checkScreenClear(); });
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
