#include "app/ui/CMainFrame.h"
#include "app/ui/CNullDoc.h"
#include "app/ui/CVorplexApp.h"
#include "app/ui/SingleInstance.h"
#include "settings/AppPaths.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowHarness.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vp {
namespace {

using testing::TempDir;
using testing::WindowHarness;
using testing::WriteFile;

bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

struct Calls {
    int setUp = 0;
    int update = 0;
    int saved = 0;
    int stopped = 0;
};

AppParts partsCounting(Calls& calls, bool serverConfigured = false, bool updateGoesOn = true) {
    AppParts parts;
    parts.updateServerConfigured = [serverConfigured] { return serverConfigured; };
    parts.runUpdateDialog = [&calls, updateGoesOn](const std::string&, std::function<void()>) {
        ++calls.update;
        return updateGoesOn;
    };
    parts.setUpRecorder = [&calls](CMainFrame&) { ++calls.setUp; };
    parts.saveSettings = [&calls] { ++calls.saved; };
    parts.stopWork = [&calls] { ++calls.stopped; };
    return parts;
}

// The document refuses a second new document for the whole process, so the test that starts the
// application object must be the first to ask.
TEST(CVorplexApp, StartsHiddenWithItsFoldersProfileAndOneRecorderSetUp) {
    TempDir dir;
    Calls calls;
    CVorplexApp app("/usr/bin/vorplex", partsCounting(calls));
    ASSERT_TRUE(app.InitInstance());

    for (const char* folder : {"movies", "gif", "temp"})
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_EQ(StartupDirectory(), dir.path().string());
    EXPECT_EQ(app.profile().alias, "Vorplex"); // the default profile was written and read
    EXPECT_TRUE(std::filesystem::exists("Game.ini"));
    EXPECT_EQ(calls.update, 0); // no server: no update dialog
    EXPECT_EQ(calls.setUp, 1);

    CMainFrame* frame = app.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->text(), "Vorplex V0.1");
    EXPECT_EQ(frame->size(), QSize(1000, 660));
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    ASSERT_NE(frame->trayIcon(), nullptr);
    EXPECT_EQ(frame->trayIcon()->toolTip(), "Vorplex");
    EXPECT_TRUE(app.instance()->isListening());

    // The tray's left click shows the panel again; the overlay thread has learnt there is none.
    frame->onTrayActivated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(calls.setUp, 2);
    EXPECT_TRUE(waitFor([&] { return !app.overlay().threadRunning(); }));
    EXPECT_FALSE(app.overlay().holdsOverlay());

    // "退出" closes the frame, which removes the tray icon and ends the event loop.
    app.Quit();
    WindowHarness::processEvents();
    EXPECT_EQ(frame->trayIcon(), nullptr);
    app.ExitInstance();
    EXPECT_EQ(calls.stopped, 1);
    EXPECT_FALSE(app.instance()->isListening());

    // Another document is refused from now on.
    CNullDoc document;
    EXPECT_FALSE(document.OnNewDocument());
}

TEST(CVorplexApp, ACancelledUpdateEndsTheStartBeforeAnyWindow) {
    TempDir dir;
    Calls calls;
    CVorplexApp app("/usr/bin/vorplex", partsCounting(calls, true, false));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(calls.update, 1);
    EXPECT_EQ(calls.setUp, 0);
    EXPECT_EQ(app.mainFrame(), nullptr);
    app.ExitInstance();
}

TEST(CVorplexApp, TheRunningInstanceLetsGoOfItsNameBeforeARestart) {
    TempDir dir;
    Calls calls;
    AppParts parts = partsCounting(calls, true, false);
    bool secondStartClaims = false;
    parts.runUpdateDialog = [&](const std::string& programPath,
                                std::function<void()> beforeRestart) {
        EXPECT_EQ(programPath, "/opt/vorplex");
        beforeRestart();
        SingleInstance newCopy(StartupDirectory());
        secondStartClaims = newCopy.claim() == SingleInstance::Claim::First;
        return false;
    };
    CVorplexApp app("/opt/vorplex", std::move(parts));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(app.instance()->isListening());
    EXPECT_TRUE(secondStartClaims);
    app.ExitInstance();
}

TEST(CVorplexApp, AnExistingProfileNamesTheProgram) {
    TempDir dir;
    WriteFile("Game.ini", "[main]\nalias=动图录像\n");
    Calls calls;
    CVorplexApp app("", partsCounting(calls));
    // Run alone the start succeeds; after another test made the process's one document it ends
    // after the profile was read. Either way the profile names the program.
    if (app.InitInstance()) {
        EXPECT_EQ(app.mainFrame()->text(), "动图录像 V0.1");
    }
    EXPECT_EQ(app.profile().alias, "动图录像");
    app.ExitInstance();
}

TEST(SingleInstance, ALaterStartAsksTheRunningOneForItsPanelAndGetsTheNameAfterRelease) {
    TempDir dir;
    SingleInstance first(dir.path().string());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    int shows = 0;
    first.onShowRequest = [&shows] { ++shows; };

    SingleInstance second(dir.path().string());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AnotherRuns);
    EXPECT_TRUE(waitFor([&] { return shows == 1; }));
    EXPECT_FALSE(second.isListening());

    // Another data folder is another program.
    TempDir other;
    SingleInstance elsewhere(other.path().string());
    EXPECT_EQ(elsewhere.claim(), SingleInstance::Claim::First);

    first.release();
    SingleInstance third(dir.path().string());
    EXPECT_EQ(third.claim(), SingleInstance::Claim::First);
    EXPECT_EQ(shows, 1);
}

TEST(SingleInstance, ASocketLeftByADeadProgramDoesNotBlockTheStart) {
    TempDir dir;
    const std::string path = InstanceSocketPath(dir.path().string());
    WriteFile(path, ""); // what remains when a program is killed
    SingleInstance instance(dir.path().string());
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::First);
}

TEST(CMainFrame, TheTrayMenuOffersShowAndQuit) {
    CMainFrame frame("Vorplex");
    frame.Create();
    int shows = 0;
    bool closed = false;
    frame.showPanel = [&shows] { ++shows; };
    frame.onClosed = [&closed] { closed = true; };

    frame.onTrayActivated(QSystemTrayIcon::MiddleClick); // another button
    EXPECT_EQ(frame.openMenu(), nullptr);
    frame.onTrayActivated(QSystemTrayIcon::Context);
    QMenu* menu = frame.openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "弹出");
    EXPECT_EQ(menu->actions()[1]->text(), "退出");

    menu->actions()[0]->trigger();
    WindowHarness::processEvents();
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(closed);
    menu->actions()[1]->trigger();
    WindowHarness::processEvents();
    EXPECT_TRUE(closed);
    EXPECT_EQ(frame.trayIcon(), nullptr);
}

TEST(CutUtf8, NeverSplitsACharacter) {
    EXPECT_EQ(CutUtf8("Vorplex", 127), "Vorplex");
    EXPECT_EQ(CutUtf8("abc", 2), "ab");
    EXPECT_EQ(CutUtf8("a录像", 3), "a"); // 录 takes bytes 1..3
    EXPECT_EQ(CutUtf8("a录像", 4), "a录");
    EXPECT_EQ(CutUtf8(std::string(200, 'x'), CMainFrame::kTipMaxBytes).size(), 127u);
}

} // namespace
} // namespace vp
