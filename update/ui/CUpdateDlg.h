// The window of the self-update at start: a status line with progress, the launcher page of the
// product profile, and a button that reads "立即使用" once the run has ended. A 500 ms timer
// drives the update run. Run modally by the start-up, which goes on after OK and quits after
// Cancel (an installed update has then started the new program). User-interface thread only.
#pragma once

#include "platform/ClockTimer.h"
#include "platform/Dialog.h"
#include "settings/GameProfile.h"
#include "toolkit/ui/CNanoWnd.h"
#include "update/EndUpdateRun.h"
#include "update/ProgramRestart.h"
#include "update/UpdateRun.h"

#include <memory>
#include <string>

namespace vp {

class CHtmlCtrl;

class CUpdateDlg : public Dialog {
public:
    static constexpr int kTemplateId = 158;
    static constexpr int kStatusLabel = 1013;
    static constexpr int kCloseButton = 1006;
    static constexpr int kBrowser = 1000;
    static constexpr int kTimerPeriodMs = 500;

    // baseUrl: the update folder on the server (UpdateFolderUrl()); programPath: the running
    // program's file, read at start before an update can move it (RunningProgramPath()); spawn
    // starts the new program after an installed update.
    CUpdateDlg(std::string baseUrl, std::string programPath, const GameProfile& profile,
               SpawnFunction spawn = SpawnDetached, QWidget* parent = nullptr);
    ~CUpdateDlg() override;

    // The run while the dialog is open; null once it has ended.
    UpdateRun* run() const { return m_run.get(); }
    CStaticBar& statusBar() { return m_status.bar; }
    CStaticBar& useButton() { return m_use.bar; }
    CHtmlCtrl* browser() const { return m_browser; }
    // True while the timer drives the run: from the start until the dialog shows its end.
    bool drivesTheRun() const { return m_driveRun.isRunning(); }

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void onPaint(QPainter& painter) override;

private:
    void finish(UpdateEnding ending);
    void driveRun();

    std::string m_baseUrl;
    std::string m_programPath;
    GameProfile m_profile;
    SpawnFunction m_spawn;
    std::unique_ptr<UpdateRun> m_run;
    CNanoWnd m_status;
    CNanoWnd m_use;
    CNanoWnd m_close;
    CHtmlCtrl* m_browser = nullptr;
    ClockTimer m_driveRun; // every kTimerPeriodMs: the run's next step and the status line
};

} // namespace vp
