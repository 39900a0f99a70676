// The application object: start-up in its fixed order (data folder, one running instance, working
// folders, product profile, update check, hidden main frame with its tray icon, the recorder's
// windows, overlay thread), and the exit that shuts the HTTP transfers down and releases the
// overlay. One per process, on the user-interface thread, created after the QApplication.
#pragma once

#include "app/OverlayHolder.h"
#include "app/ui/SingleInstance.h"
#include "settings/GameProfile.h"

#include <functional>
#include <memory>
#include <string>

namespace vp {

class CMainFrame;
class SingleInstance;
class ExitSignals;

// The pieces the start-up runs that belong to other areas; main() connects the real ones, tests
// stand doubles in their place.
struct AppParts {
    // False when an update dialog must run at all: only with a configured server.
    std::function<bool()> updateServerConfigured;
    // Runs the update dialog modally; false when it ended with Cancel (the program then ends).
    // `beforeRestart` is called before a newly installed copy is started.
    std::function<bool(const std::string& programPath, std::function<void()> beforeRestart)>
        runUpdateDialog;
    // The view's first initialisation; every later call shows the recorder panel.
    std::function<void(CMainFrame& frame)> setUpRecorder;
    // What the hotkey does (start or stop a recording), asked for by `vorplex --toggle`.
    std::function<void()> toggleRecording;
    // What the pause hotkey does, asked for by `vorplex --pause`; `vorplex --cancel` and the
    // tray's "取消录像" throw the recording away; the tray offers that only while one runs.
    std::function<void()> pauseRecording;
    std::function<void()> cancelRecording;
    std::function<bool()> recordingRuns;
    // Writes the settings once (the desktop session is ending).
    std::function<void()> saveSettings;
    // Stops what runs in the background (conversions) before the windows go away at exit.
    std::function<void()> stopWork;
    // Tells the user, once, what keeps the program from working in its data folder.
    std::function<void(const std::string& problem)> reportProblem;
};

class CVorplexApp {
public:
    // `programPath` is the program's file as it was when the process started (an update moves it).
    // With Toggle (vorplex --toggle) a running instance is asked to toggle a recording; when none
    // runs, this one starts and toggles once its windows are up. With Pause or Cancel the running
    // instance is asked to pause or cancel its recording; when none runs there is no recording,
    // and this one ends without starting.
    CVorplexApp(std::string programPath, AppParts parts,
                InstanceRequest request = InstanceRequest::Show);
    ~CVorplexApp();

    // True to enter the event loop, false to end the process at once (another instance runs, the
    // update was cancelled).
    bool InitInstance();
    int ExitInstance();

    const GameProfile& profile() const { return m_profile; }
    CMainFrame* mainFrame() const { return m_frame.get(); }
    SingleInstance* instance() const { return m_instance.get(); }
    OverlayHolder& overlay() { return m_overlay; }
    // Closes the main frame as "退出" does (signals, tests).
    void Quit();

private:
    void showPanel();
    void toggleRecording();

    std::string m_programPath;
    AppParts m_parts;
    InstanceRequest m_request = InstanceRequest::Show;
    GameProfile m_profile;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<ExitSignals> m_signals;
    std::unique_ptr<CMainFrame> m_frame;
    OverlayHolder m_overlay;
    bool m_settingsSaved = false;
    bool m_quitRequested = false;
};

} // namespace vp
