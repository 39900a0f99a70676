#include "app/ui/CVorplexApp.h"

#include "app/ui/CMainFrame.h"
#include "app/ui/ExitSignals.h"
#include "app/ui/SingleInstance.h"
#include "platform/Desktop.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "settings/DefaultProfile.h"
#include "settings/WebAddress.h"
#include "web/CUrlAgentManager.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

namespace vp {

namespace {

// The start-up's messages, assembled in settings/, in the program's language.
std::string showTranslated(const ShownText& text) {
    return translatedText(text);
}

} // namespace

CVorplexApp::CVorplexApp(std::string programPath, AppParts parts, InstanceRequest request)
    : m_programPath(std::move(programPath)), m_parts(std::move(parts)), m_request(request) {}

CVorplexApp::~CVorplexApp() = default;

bool CVorplexApp::InitInstance() {
    // The current directory is the data folder by now (main enters it before anything else).
    InitStartupDirectory();

    m_instance = std::make_unique<SingleInstance>(StartupDirectory());
    const SingleInstance::Claim claimed = m_instance->claim(m_request);
    if (claimed == SingleInstance::Claim::AnotherRuns)
        return false; // the running one shows its panel, toggles, pauses or cancels
    if (claimed == SingleInstance::Claim::FolderInUse) {
        // Two programs on one folder would write the same works: this one does not start.
        if (m_parts.reportProblem)
            m_parts.reportProblem(
                translatedText("App", "另一个 Vorplex 正在使用这个数据文件夹，但没有应答。"
                                      "请先关闭它，再启动。"));
        return false;
    }
    if (m_request == InstanceRequest::Pause || m_request == InstanceRequest::Cancel) {
        m_instance->release(); // no program runs, so no recording does: nothing to start for
        return false;
    }
    m_instance->onShowRequest = [this] { showPanel(); };
    m_instance->onToggleRequest = [this] { toggleRecording(); };
    m_instance->onPauseRequest = [this] {
        if (m_frame && m_parts.pauseRecording)
            m_parts.pauseRecording();
    };
    m_instance->onCancelRequest = [this] {
        if (m_frame && m_parts.cancelRecording)
            m_parts.cancelRecording();
    };

    // From here on a signal ends the program the way "退出" does (during the update dialog too).
    m_signals = std::make_unique<ExitSignals>([this](int) { Quit(); });

    // Nothing on the recording road shows a dialog, so a folder that cannot be used is said here,
    // once, or every recording would be lost without a word.
    if (const std::string problem = CreateWorkingFolders(showTranslated);
        !problem.empty() && m_parts.reportProblem)
        m_parts.reportProblem(problem);

    // A fresh installation has no profile yet; windows must never be titled with an empty name.
    EnsureGameProfile(MakeAppPath("Game.ini"));
    LoadGameProfile(m_profile);
    // The profile's pages go to a browser: only web addresses are kept, and the user is told.
    if (const std::string refused = RefuseUnsafeAddresses(m_profile, showTranslated);
        !refused.empty() && m_parts.reportProblem)
        m_parts.reportProblem(refused);

    if (m_parts.updateServerConfigured && m_parts.updateServerConfigured() &&
        m_parts.runUpdateDialog) {
        // A restarted copy must become the running instance, so this one lets the name go first.
        if (!m_parts.runUpdateDialog(m_programPath, [this] { m_instance->release(); }) ||
            m_quitRequested)
            return false;
    }

    // One program's windows per process: a second start in it is refused.
    static bool started = false;
    if (started)
        return false;
    started = true;
    m_frame = std::make_unique<CMainFrame>(m_profile.alias);
    // exit, not quit: quit would first ask every window to close, and the dialogs refuse.
    m_frame->onClosed = [] { QCoreApplication::exit(0); };
    m_frame->showPanel = [this] { showPanel(); };
    m_frame->recordingRuns = m_parts.recordingRuns;
    m_frame->cancelRecording = m_parts.cancelRecording;
    m_frame->Create();
    showPanel(); // the first call sets the recorder's windows up

    m_overlay.Start();

    // Every way out goes through the frame's close, so the settings are written once.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, m_frame.get(),
                         [this](QSessionManager&) {
                             if (!m_settingsSaved && m_parts.saveSettings)
                                 m_parts.saveSettings();
                             m_settingsSaved = true;
                         });
    }

    m_frame->setText(m_profile.alias + " V0.1");
    const Rect desktop = desktopRect();
    m_frame->setGeometry(0, 0, 1000, 660);
    m_frame->move(desktop.left + (desktop.width() - 1000) / 2,
                  desktop.top + (desktop.height() - 660) / 2);
    // Once the event loop runs, as a hotkey press would come.
    if (m_request == InstanceRequest::Toggle)
        QTimer::singleShot(0, m_frame.get(), [this] { toggleRecording(); });
    return true;
}

void CVorplexApp::showPanel() {
    if (m_frame && m_parts.setUpRecorder)
        m_parts.setUpRecorder(*m_frame);
}

void CVorplexApp::toggleRecording() {
    // Before the windows exist (the update dialog runs) there is nothing to toggle.
    if (m_frame && m_parts.toggleRecording)
        m_parts.toggleRecording();
}

void CVorplexApp::Quit() {
    m_quitRequested = true;
    if (m_frame)
        // After the current handler, as the tray's "退出" does.
        QTimer::singleShot(0, m_frame.get(), [this] { m_frame->CloseFrame(); });
    else
        QCoreApplication::exit(0);
}

int CVorplexApp::ExitInstance() {
    m_signals.reset();
    if (m_parts.stopWork)
        m_parts.stopWork();
    CUrlAgentManager::Instance().Shutdown();
    m_overlay.Release();
    if (m_instance)
        m_instance->release();
    return 0;
}

} // namespace vp
