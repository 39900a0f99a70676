#include "app/ui/SetUpRecorder.h"

#include "app/GifReadyNotice.h"
#include "app/ui/CSignSlg.h"
#include "app/ui/SettingsDialogHost.h"
#include "library/WorkFiles.h"
#include "library/ui/CMovieLibraryDlg.h"
#include "library/ui/CMovieThumbnail.h"
#include "platform/CaptureSource.h"
#include "platform/DesktopServices.h"
#include "platform/ForegroundWindow.h"
#include "platform/Messages.h"
#include "platform/qt/Translations.h"
#include "platform/wayland/GlobalShortcuts.h"
#include "recording/ScreenShareMessages.h"
#include "recording/ui/CCapListDlg.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CCatchScreenDlg.h"
#include "recording/ui/CRecorderDlg.h"
#include "recording/ui/CapListHost.h"
#include "recording/ui/RegisterHotkey.h"
#include "settings/AppPaths.h"
#include "settings/SettingsTexts.h"
#include "settings/ShortcutTrigger.h"
#include "web/ui/CShareDlg.h"
#include "web/ui/GifClipboard.h"

#include <QGuiApplication>

#include <algorithm>
#include <memory>
#include <mutex>

namespace vp {

namespace {

constexpr int kFrameBorder = 4;
constexpr char kShortcutId[] = "toggle-recording";
constexpr char kShortcutDescription[] = VP_TRANSLATE_NOOP("App", "录像/停止");
constexpr char kToolbarTitle[] = VP_TRANSLATE_NOOP("App", "Vorplex 录像");

// Hands finished recordings to the works page, and after the first one starts the share window's
// browser engine ahead: a user who has just recorded is about to share, and the program stays
// light until then. The engine starts once the page's conversion queue is idle, so that it takes
// no time from the conversion.
class WarmingWorkSink final : public NewWorkSink {
public:
    WarmingWorkSink(CMovieLibraryDlg*& library, CShareDlg& share)
        : m_library(library), m_share(share) {}
    void AddRecordedWork(const std::string& clipPath) override {
        if (!m_library)
            return;
        m_library->AddRecordedWork(clipPath);
        if (!m_share.warmedUp() && m_idleListener == 0)
            // The works page may outlive this sink or go first: the listener asks which.
            m_idleListener = m_library->conversions().addIdleListener(
                [this, alive = std::weak_ptr<bool>(m_alive)] {
                    if (!alive.expired())
                        warmUp();
                });
    }
    bool HasWork(const std::string& name) const override {
        return m_library && m_library->HasWork(name);
    }

private:
    void warmUp() {
        m_library->conversions().removeIdleListener(m_idleListener);
        m_idleListener = 0;
        m_share.WarmUp();
    }

    CMovieLibraryDlg*& m_library;
    CShareDlg& m_share;
    uint64_t m_idleListener = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The recorder's windows and what the panel and the settings dialog ask of them.
class RecorderWindows final : public CapListHost, public SettingsDialogHost {
public:
    explicit RecorderWindows(const RecorderContext& context)
        : m_context(context), m_share(std::make_unique<CShareDlg>(context.profile.alias)) {
        m_frame = std::make_unique<CCapWnd>();
        // Never shown on native Wayland: no ring to keep out of the picture, and the whole
        // screen is the whole monitor.
        const int border = m_nativeWayland ? 0 : kFrameBorder;
        m_frame->borderLeft = m_frame->borderTop = border;
        m_frame->borderRight = m_frame->borderBottom = border;
        m_frame->Create();
        m_frame->onRecordingChanged = context.recordingChanged;

        m_toolbar = std::make_unique<CRecorderDlg>(*m_frame);
        m_toolbar->desktop = m_context.desktop;
        if (m_nativeWayland) {
            // It can neither place itself below the frame nor stay on top: a normal window the
            // user can move, which says what is being recorded.
            m_toolbar->setWindowFlags(Qt::Window | Qt::WindowTitleHint |
                                      Qt::WindowMinimizeButtonHint);
            m_toolbar->setWindowTitle(QCoreApplication::translate("App", kToolbarTitle));
        }
        m_toolbar->SetThumbnailIndex(context.thumbnails);
        m_toolbar->create(); // loads the settings and registers the hotkey
        m_frame->SetToolbar(m_toolbar.get());
        m_toolbar->PlaceToolbar();

        makeGifNotice();
        m_panel = std::make_unique<CCapListDlg>(*this, context.profile.alias);
        m_toolbar->SetPanel(m_panel.get());
        m_panel->create(); // makes the works page and arms the panel: the frame blinks
        m_newWorks = std::make_unique<WarmingWorkSink>(m_library, *m_share);
        m_toolbar->SetWorksLibrary(m_newWorks.get());

        // Hidden until a tile shares a GIF; its browser starts only then.
        m_share->create();

        // A Wayland desktop passes keys to X11 windows only while one has the focus: there the
        // hotkey is the desktop's own shortcut, where it has the portal for one.
        if (m_context.desktop.capture == CaptureBackend::Portal) {
            m_shortcuts = std::make_unique<GlobalShortcuts>(
                QGuiApplication::desktopFileName(), QString::fromLatin1(kShortcutId),
                QCoreApplication::translate("App", kShortcutDescription));
            m_shortcuts->onActivated = [this] { Toggle(); };
            m_shortcuts->onChanged = [this] {
                m_toolbar->desktopShortcutBound =
                    m_shortcuts->state() == GlobalShortcuts::State::Bound;
                if (m_shortcuts->state() == GlobalShortcuts::State::NotGranted)
                    tellNoDesktopKeyOnce();
                // The panel and the library name the key the desktop decided on.
                setStartButtonLabel(
                    translatedText(StartButtonLabelText(m_toolbar->settings.hotkey)));
                if (onDesktopShortcutChanged)
                    onDesktopShortcutChanged();
            };
            bindDesktopShortcut();
        }
    }

    ~RecorderWindows() override {
        m_shortcuts.reset(); // closes the desktop's session while the toolbar is still there
        StopWork();
        m_panel.reset();   // the works page with it
        m_toolbar.reset(); // writes the settings unless that happened already
        m_frame.reset();
        m_share.reset();
    }

    void ShowPanel() { m_panel->ShowPanel(); }
    void Toggle() { m_toolbar->OnHotKey(kHotkeyId); }
    void Pause() { m_toolbar->OnHotKey(kPauseHotkeyId); }
    void Cancel() { m_toolbar->Cancel(); }
    bool Runs() const { return !m_toolbar->Idle(); }
    void SaveSettings() { m_toolbar->SaveSettingsOnce(); }
    void StopWork() {
        if (m_library)
            m_library->StopConversionsAndDestroyTiles();
    }

    // CapListHost
    void ShowFrame() override {
        // A native Wayland window cannot be placed: a frame there would mark the wrong place.
        // The picker shows the region while it is picked; the toolbar and the tray say that it
        // is recorded.
        if (!m_nativeWayland)
            m_frame->showWithoutActivating();
    }
    void HideFrame() override { m_frame->hide(); }
    bool FrameVisible() const override { return m_frame->isVisible(); }
    void MoveFrame(const Rect& window) override { m_frame->MoveWindowPixels(window); }
    Rect FrameBorders() const override {
        return {m_frame->borderLeft, m_frame->borderTop, m_frame->borderRight,
                m_frame->borderBottom};
    }
    void ShowToolbar() override { m_toolbar->showWithoutActivating(); }
    void HideToolbar() override { m_toolbar->hide(); }
    void PlaceToolbar() override { m_toolbar->PlaceToolbar(); }
    void StartRecording() override { m_toolbar->OnOK(); }
    bool Recording() const override { return !m_toolbar->Idle(); }
    void SetToolbarLabel(const std::string& text) override { m_toolbar->SetLabel(text); }
    const RecorderSettings& Settings() const override { return m_toolbar->settings; }
    QWidget* CreateLibraryPage(QWidget* parent, int width, int height) override {
        m_library = new CMovieLibraryDlg(parent, m_toolbar->settings, m_share.get(),
                                         m_context.thumbnails, &m_context.profile);
        m_library->setPageSize(width, height);
        m_library->setHotkeyText(HotkeyInForceText());
        m_library->onGifReady = [this](const CMovieThumbnail& tile) {
            m_gifNotice->GifReady(tile.gifPath(), tile.picture());
        };
        m_library->create();
        return m_library;
    }
    std::optional<Rect> PickRegion() override {
        CCatchScreenDlg picker(m_context.desktop);
        if (!picker.grabProblem().empty()) {
            desktopServices().showError(nullptr, translatedText("Recording", kScreenShareTitle),
                                        picker.grabProblem());
            return std::nullopt;
        }
        if (picker.doModal() == kIdOk && picker.done)
            return picker.resultRect;
        return std::nullopt;
    }
    void RunSettingsDialog() override {
        CSignSlg dialog(*this);
        dialog.setOwner(m_panel.get());
        dialog.doModal();
    }
    void HideShareDialog() override { m_share->hide(); }
    void StopConversionsAndTiles() override { StopWork(); }
    void CloseProgram() override {
        if (m_context.closeProgram)
            m_context.closeProgram();
    }
    bool ForegroundCoversDesktop() const override {
        return vp::ForegroundCoversDesktop(m_context.desktop.windows);
    }

    // SettingsDialogHost
    RecorderSettings& liveSettings() override { return m_toolbar->settings; }
    bool registerHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) override {
        return RegisterHotkey(m_toolbar->settings.hotkey, m_toolbar.get(), ctrl, alt, shift, key);
    }
    bool registerPauseHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) override {
        return RegisterHotkey(m_toolbar->settings.pauseHotkey, m_toolbar.get(), ctrl, alt, shift,
                              key, kPauseHotkeyId);
    }
    // The toolbar and the panel word these labels themselves, in the program's language, from
    // the settings in force (the dialog's Chinese text says the same).
    void setRecorderIdleLabel(const std::string&) override { m_toolbar->ShowIdleLabel(); }
    void setStartButtonLabel(const std::string&) override {
        m_panel->UpdateStartLabel(desktopShortcutText());
        if (m_library)
            m_library->setHotkeyText(
                HotkeyInForceText()); // the hotkey was applied: say the new one
    }
    void saveSettings() override { m_toolbar->WriteSettings(); }
    std::string desktopShortcutText() const override {
        return m_shortcuts && m_shortcuts->state() == GlobalShortcuts::State::Bound
                   ? m_shortcuts->triggerText()
                   : "";
    }
    bool desktopHoldsNoKey() const override {
        return m_shortcuts && m_shortcuts->state() == GlobalShortcuts::State::NotGranted;
    }
    void hotkeyApplied() override { bindDesktopShortcut(); }

private:
    // The desktop took the request for a shortcut and bound no key to it: the own hotkey stays in
    // force, but under XWayland it reaches us only while one of our windows has the focus. Said
    // once a run, in a notice, with the way to a key that works everywhere.
    void tellNoDesktopKeyOnce() {
        if (m_toldNoDesktopKey)
            return;
        m_toldNoDesktopKey = true;
        const HotkeySpec& hotkey = m_toolbar->settings.hotkey;
        const std::string key =
            hotkey.isSet() && !hotkey.failed ? HotkeyText(hotkey) : translatedText("App", "快捷键");
        DesktopNotice notice;
        notice.appName = QString::fromStdString(m_context.profile.alias);
        notice.summary = QCoreApplication::translate("App", "桌面没有为录像分配全局快捷键");
        notice.body = QString::fromStdString(translatedText(
            {"App",
             VP_TRANSLATE_NOOP("App", "桌面的快捷键服务接受了“录像/停止”，却没有给它绑定按键：%1"
                                      " 只在 Vorplex 的窗口有焦点时有效。要在任何程序前录像，"
                                      "请在桌面的键盘设置里为命令 vorplex --toggle "
                                      "添加一个自定义快捷键（如 F9）。"),
             {key}}));
        notice.hints.insert(QStringLiteral("desktop-entry"), QGuiApplication::desktopFileName());
        m_notifications->send(notice, nullptr);
    }

    void bindDesktopShortcut() {
        if (m_shortcuts)
            m_shortcuts->bind(ShortcutTrigger(m_toolbar->settings.hotkey));
    }

    // The notice that a GIF is ready, for a user whose panel is out of sight. Its buttons do what
    // the share window's copy and the tile's menu do, the latter through the works page by the
    // work's name, so a work deleted meanwhile is left alone.
    void makeGifNotice() {
        m_notifications = std::make_unique<DesktopNotifications>();
        m_gifNotice = std::make_unique<GifReadyNotice>(
            *m_notifications, QString::fromStdString(m_context.profile.alias),
            QGuiApplication::desktopFileName());
        m_gifNotice->enabled = [this] { return m_toolbar->settings.more.notify; };
        m_gifNotice->panelInSight = [this] {
            return m_panel && m_panel->isVisible() && !m_panel->isMinimized();
        };
        m_gifNotice->copy = [](const std::string& absolutePath) {
            CopyGifToClipboard(absolutePath);
        };
        m_gifNotice->openFolder = [this](const std::string& absolutePath) {
            if (m_library)
                m_library->showWorkInFolder(WorkNameFromPath(absolutePath));
        };
        m_gifNotice->share = [this](const std::string& gifPath) {
            if (m_library)
                m_library->shareWork(WorkNameFromPath(gifPath));
        };
    }

    // The hotkey as the user would press it, or empty when none works (not set, or taken); where
    // the desktop granted its own shortcut, as the desktop describes it.
    std::string HotkeyInForceText() const {
        if (const std::string granted = desktopShortcutText(); !granted.empty())
            return granted;
        const HotkeySpec& hotkey = m_toolbar->settings.hotkey;
        return hotkey.isSet() && hotkey.registered && !hotkey.failed ? HotkeyText(hotkey) : "";
    }

    RecorderContext m_context;
    const bool m_nativeWayland = m_context.desktop.nativeWaylandWindows();
    std::unique_ptr<CShareDlg> m_share; // made first: the works page keeps a pointer to it
    std::unique_ptr<CCapWnd> m_frame;
    std::unique_ptr<CRecorderDlg> m_toolbar;
    std::unique_ptr<CCapListDlg> m_panel;
    CMovieLibraryDlg* m_library = nullptr; // a child of the panel's tab page
    std::unique_ptr<WarmingWorkSink> m_newWorks;
    std::unique_ptr<GlobalShortcuts> m_shortcuts; // on Wayland sessions only
    bool m_toldNoDesktopKey = false;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::unique_ptr<GifReadyNotice> m_gifNotice;
};

// A lost display saves the settings from whichever thread found it, maybe while the user-interface
// thread tears the windows down (and maybe from inside that teardown: hence recursive).
std::recursive_mutex& windowsLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::unique_ptr<RecorderWindows>& windows() {
    static std::unique_ptr<RecorderWindows> instance;
    return instance;
}

} // namespace

void SetUpRecorder(const RecorderContext& context) {
    if (!windows()) {
        auto made = std::make_unique<RecorderWindows>(context);
        std::lock_guard lock(windowsLock());
        windows() = std::move(made);
    }
    windows()->ShowPanel();
}

void ToggleRecording() {
    if (windows())
        windows()->Toggle();
}

void PauseRecording() {
    if (windows())
        windows()->Pause();
}

void CancelRecording() {
    if (windows())
        windows()->Cancel();
}

bool RecordingRuns() {
    return windows() && windows()->Runs();
}

void SaveRecorderSettings() {
    std::lock_guard lock(windowsLock());
    if (windows())
        windows()->SaveSettings();
}

void StopRecorderWork() {
    if (windows())
        windows()->StopWork();
}

void TearDownRecorder() {
    std::lock_guard lock(windowsLock());
    windows().reset();
}

} // namespace vp
