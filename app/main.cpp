// Vorplex: the data folder becomes the current directory before anything else, the thumbnail
// database is read, then the application object starts the program, the event loop runs it, and
// the exit ends it in order: background work stopped, transfers shut down, windows destroyed (the
// toolbar writes the settings once on its way).
#include "app/CommandLine.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CVorplexApp.h"
#include "app/ui/DisplayLoss.h"
#include "app/ui/SetUpRecorder.h"
#include "gifmaking/ThumbnailIndex.h"
#include "platform/DesktopServices.h"
#include "platform/DesktopSession.h"
#include "platform/Messages.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/qt/Translations.h"
#include "recording/ScreenShareMessages.h"
#include "settings/DataDirectory.h"
#include "settings/RecorderSettings.h"
#include "settings/ServerBaseUrl.h"
#include "update/ProgramRestart.h"
#include "update/ui/CUpdateDlg.h"
#include "web/ui/WebEngine.h"

#include "VorplexVersion.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// A buffer at least this large gets a mapping of its own.
constexpr int kLargeBufferBytes = 1 << 20;
} // namespace

int main(int argc, char** argv) {
    using namespace vp;
    // Frames, clips and a conversion's buffers are megabytes each and freed at the end of their
    // work. glibc would raise its mapping threshold after the first such buffer and keep later ones
    // in its heaps, where they stay with the idle program; a fixed threshold gives every large
    // buffer its own mapping, returned to the system when freed.
    ::mallopt(M_MMAP_THRESHOLD, kLargeBufferBytes);
    // Answered before anything else, so they need no display, no data folder and leave a running
    // instance alone.
    std::string unknownArgument;
    const StartAction action = ParseStartAction(argc, argv, &unknownArgument);
    if (action == StartAction::Usage) {
        // A mistyped key binding must not look like a start that worked.
        std::fputs(UsageErrorText(unknownArgument).c_str(), stderr);
        return kUsageExitCode;
    }
    if (action == StartAction::Version) {
        std::printf("vorplex %s\n", VP_VERSION);
        return 0;
    }
    if (action == StartAction::Help) {
        std::fputs(HelpText(TerminalLanguage(MessagesLocaleName())).c_str(), stdout);
        return 0;
    }
    // Read before an update can move the program's file away.
    const std::string programPath = RunningProgramPath();
    std::string error;
    if (!EnterDataDirectory(error)) {
        std::fprintf(stderr, "vorplex: cannot use the data folder: %s\n", error.c_str());
        return 1;
    }
    ThumbnailIndex thumbnails;
    LoadThumbnailRecords(thumbnails); // each picture is decoded when its tile first needs it

    // The share and update windows' browser draws in software: no OpenGL driver in an idle program.
    ChooseSoftwareRendering();
    // A lost X server (a logout) must not end the program by exit(1) in the middle of its work.
    EndCleanlyWhenTheDisplayIsLost([] { SaveRecorderSettings(); });
    // The one place that decides which desktop this is; the windows are handed the answer. On a
    // Wayland desktop the windows go to XWayland, where they can place themselves and stay on
    // top. Qt takes the choice from its command line, so programs opened from here keep their
    // own platform.
    DesktopSession desktop = DesktopSessionFor(ProcessDesktopEnvironment(argc, argv));
    std::vector<char*> qtArguments(argv, argv + argc);
    std::string platformOption = "-platform", platforms = kXWaylandPlatforms;
    if (desktop.windowPlatform == WindowPlatform::XWayland) {
        qtArguments.push_back(platformOption.data());
        qtArguments.push_back(platforms.data());
    }
    int qtArgumentCount = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication application(qtArgumentCount, qtArguments.data());
    SoftwareRenderingChosen();
    desktop.windows = QtWindowSystem(); // XWayland's X display may have refused the connection
    application.setApplicationName("Vorplex");
    application.setDesktopFileName("org.vorplex.Vorplex");
    application.setQuitOnLastWindowClosed(false); // the panel hides; only the frame's close ends
    // The windows' language, for the whole run: the settings' choice, else the desktop's.
    RecorderSettings languageChoice;
    LoadSettings(kSettingsFileName, languageChoice);
    InstallTranslations(
        ChooseLanguage(languageChoice.more.language, QLocale::system().name().toStdString()));

    AppParts parts;
    parts.updateServerConfigured = [] { return HasServerAddress(); };
    CVorplexApp* appObject = nullptr;
    parts.runUpdateDialog = [&](const std::string& path, std::function<void()> beforeRestart) {
        // The new copy must find no running instance, so this one lets the name go first.
        SpawnFunction spawn = [beforeRestart](const std::string& program,
                                              const std::vector<std::string>& arguments) {
            beforeRestart();
            return SpawnDetached(program, arguments);
        };
        CUpdateDlg dialog(UpdateFolderUrl(), path, appObject->profile(), spawn);
        return dialog.doModal() != kIdCancel;
    };
    parts.setUpRecorder = [&](CMainFrame& frame) {
        RecorderContext context;
        context.desktop = desktop;
        context.profile = appObject->profile();
        context.thumbnails = &thumbnails;
        context.closeProgram = [&frame] { frame.CloseFrame(); };
        context.recordingChanged = [&frame](bool on) { frame.ShowRecordingState(on); };
        SetUpRecorder(context);
    };
    parts.toggleRecording = [] { ToggleRecording(); };
    parts.pauseRecording = [] { PauseRecording(); };
    parts.cancelRecording = [] { CancelRecording(); };
    parts.recordingRuns = [] { return RecordingRuns(); };
    parts.saveSettings = [] { SaveRecorderSettings(); };
    parts.stopWork = [] { StopRecorderWork(); };
    parts.reportProblem = [](const std::string& problem) {
        desktopServices().showError(nullptr, "Vorplex", problem);
    };

    const InstanceRequest request = action == StartAction::Toggle   ? InstanceRequest::Toggle
                                    : action == StartAction::Pause  ? InstanceRequest::Pause
                                    : action == StartAction::Cancel ? InstanceRequest::Cancel
                                                                    : InstanceRequest::Show;
    CVorplexApp app(programPath, std::move(parts), request);
    appObject = &app;
    const bool started = app.InitInstance();
    if (started) {
        // Native Wayland windows (no XWayland, a refused X display, or the user's choice): said
        // once, in a box that leaves the program usable, the hotkey and --toggle included.
        if (desktop.windowPlatform != WindowPlatform::X11Session &&
            desktop.nativeWaylandWindows()) {
            QTimer::singleShot(0, [] {
                auto* notice =
                    new QMessageBox(QMessageBox::Information,
                                    QCoreApplication::translate("Recording", kScreenShareTitle),
                                    QCoreApplication::translate("Recording", NoXWaylandText()));
                notice->setAttribute(Qt::WA_DeleteOnClose);
                notice->setWindowModality(Qt::NonModal);
                notice->show();
            });
        }
        application.exec();
    }
    const int code = app.ExitInstance();
    TearDownRecorder();
    return code;
}
