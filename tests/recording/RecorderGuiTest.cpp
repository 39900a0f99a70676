// The region frame and the recording toolbar on the offscreen platform, timed by the manual clock:
// the frame's corners, click-through state and minimum size, and one recording's road from start
// to the hand-over of the clip.
#include "platform/Desktop.h"
#include "platform/DesktopServices.h"
#include "platform/ForegroundWindow.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "recording/CaptureJob.h"
#include "recording/NewWorkSink.h"
#include "recording/RecorderLabels.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CRecorderDlg.h"
#include "recording/ui/RecorderPanelLink.h"
#include "settings/AppPaths.h"
#include "settings/RecorderSettings.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vp {
namespace {

using testing::WindowHarness;

struct PanelDouble : RecorderPanelLink {
    std::vector<std::string> calls;
    std::function<void()> onStart;
    void HidePanel() override { calls.push_back("hide"); }
    void ShowPanel() override { calls.push_back("show"); }
    void RunStartCommand() override {
        calls.push_back("start");
        if (onStart) {
            onStart();
        }
    }
};

struct LibraryDouble : NewWorkSink {
    std::vector<std::string> works;
    std::vector<std::string> shownNames; // works whose files may be gone
    std::function<void()> onAdd;
    void AddRecordedWork(const std::string& clipPath) override {
        works.push_back(clipPath);
        if (onAdd) {
            onAdd();
        }
    }
    bool HasWork(const std::string& name) const override {
        return std::find(shownNames.begin(), shownNames.end(), name) != shownNames.end();
    }
};

// Records the messages the toolbar shows instead of opening boxes.
struct DesktopDouble final : DesktopServices {
    DesktopDouble() { setDesktopServices(this); }
    ~DesktopDouble() override { setDesktopServices(nullptr); }
    bool openUrl(const std::string&) override { return true; }
    void showInFolder(const std::string&, std::function<void()>) override {}
    std::string askSaveFileName(QWidget*, const std::string&, const std::string&,
                                const std::string&) override {
        return {};
    }
    void showError(QWidget*, const std::string& title, const std::string& text) override {
        messages.push_back(title + "|" + text);
    }
    int trackPopupMenu(QWidget*, const std::vector<MenuItem>&, QPoint) override { return 0; }
    std::vector<std::string> messages;
};

// Processes events until `condition` holds or five seconds have passed.
bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RecorderFixture : public ::testing::Test {
protected:
    RecorderFixture() {
        // No X server behind the offscreen windows: no hotkey is grabbed and no screen is
        // recorded, while the threads, the clip and the hand-over run as always.
        ::unsetenv("DISPLAY");
        std::filesystem::create_directories("movies");
        frame.borderLeft = frame.borderTop = frame.borderRight = frame.borderBottom = 4;
        frame.Create();
        frame.SetToolbar(&toolbar);
        toolbar.SetPanel(&panel);
        toolbar.SetWorksLibrary(&library);
    }
    ~RecorderFixture() override { SetForegroundCoversDesktopQuery({}); }

    // Settings as the user left them: `time` seconds, no hotkey unless given.
    void writeSettings(int time, HotkeySpec hotkey = {}) {
        RecorderSettings settings;
        settings.time = time;
        settings.fps = 5;
        settings.hotkey = hotkey;
        ASSERT_TRUE(SaveSettings(kSettingsFileName, settings));
    }

    // What the panel's start command does: shows the frame and the toolbar, then starts.
    void startFromPanel() {
        frame.MoveWindowPixels(Rect::fromSize(100, 100, 400, 300));
        frame.show();
        toolbar.show();
        toolbar.OnOK();
    }

    testing::TempDir dir;
    WindowHarness harness;
    CCapWnd frame;
    CRecorderDlg toolbar{frame};
    PanelDouble panel;
    LibraryDouble library;
    DesktopDouble desktop;
};

TEST_F(RecorderFixture, TheFrameIsCreatedHiddenSmallCentredAndEditable) {
    EXPECT_TRUE(frame.isHidden());
    EXPECT_EQ(frame.size(), QSize(20, 20));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(frame.geometry().center(),
              QRect(screen.center() - QPoint(9, 9), QSize(20, 20)).center());
    EXPECT_EQ(frame.editable, 1);
    EXPECT_EQ(frame.transparent, 0);
    EXPECT_TRUE(frame.windowFlags() & Qt::Tool);
    EXPECT_TRUE(frame.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(RecorderFixture, TheFrameIsARedRingAndRecordsItsInside) {
    frame.MoveWindowPixels(Rect::fromSize(0, 0, 1920, 1080));
    EXPECT_EQ(frame.RecordingRegion(), (Rect{4, 4, 1916, 1076}));
    frame.MoveWindowPixels(Rect::fromSize(96, 96, 408, 308));
    EXPECT_EQ(frame.RecordingRegion(), (Rect{100, 100, 500, 400}));
    const QImage painted = WindowHarness::grab(&frame);
    EXPECT_EQ(WindowHarness::pixel(painted, 2, 150), 0xFF0000u);
    EXPECT_EQ(WindowHarness::pixel(painted, 405, 307), 0xFF0000u);
}

TEST_F(RecorderFixture, TheRingLetsTheMouseThroughExceptAtItsCornersAndOnlyWhileShown) {
    frame.MoveWindowPixels(Rect::fromSize(100, 100, 400, 300));
    ASSERT_TRUE(WindowHarness::showAndExpose(&frame));
    // The middle of the top edge: transparent, and the pointer watch looks for a corner.
    EXPECT_EQ(frame.HitTest(QPoint(300, 101)), FrameHit::Transparent);
    EXPECT_EQ(frame.transparent, 1);
    EXPECT_TRUE(frame.isTimerRunning(CCapWnd::kPointerWatchTimer));
    harness.moveTo(QPoint(250, 250)); // inside the hole, far from the corners
    harness.advance(30);
    EXPECT_EQ(frame.transparent, 1);
    harness.moveTo(QPoint(480, 390)); // the lower right corner square
    harness.advance(10);
    EXPECT_EQ(frame.transparent, 0);
    EXPECT_FALSE(frame.isTimerRunning(CCapWnd::kPointerWatchTimer));

    // A corner takes the mouse with the diagonal resize cursor of its corner.
    EXPECT_EQ(frame.HitTest(QPoint(498, 398)), FrameHit::BottomRight);
    EXPECT_EQ(frame.cursor().pixmap().toImage(),
              loadCursorResource(CCapWnd::kCursorNwSe).pixmap().toImage());
    EXPECT_EQ(frame.HitTest(QPoint(498, 102)), FrameHit::TopRight);
    EXPECT_EQ(frame.cursor().pixmap().toImage(),
              loadCursorResource(CCapWnd::kCursorNeSw).pixmap().toImage());

    // A hidden frame wakes nothing; shown again, it watches again.
    frame.HitTest(QPoint(102, 250));
    frame.hide();
    EXPECT_FALSE(frame.isTimerRunning(CCapWnd::kPointerWatchTimer));
    EXPECT_EQ(frame.transparent, 1);
    frame.show();
    EXPECT_TRUE(frame.isTimerRunning(CCapWnd::kPointerWatchTimer));
}

TEST_F(RecorderFixture, ARecordingFrameIgnoresTheMouseEvenAtItsCorners) {
    frame.MoveWindowPixels(Rect::fromSize(100, 100, 400, 300));
    ASSERT_TRUE(WindowHarness::showAndExpose(&frame));
    frame.SetRecording(true);
    EXPECT_EQ(frame.editable, 0);
    EXPECT_EQ(frame.transparent, 1);
    harness.moveTo(QPoint(105, 105));
    harness.advance(50);
    EXPECT_EQ(frame.HitTest(QPoint(105, 105)), FrameHit::Transparent);
    EXPECT_EQ(frame.transparent, 1);
    EXPECT_FALSE(frame.isTimerRunning(CCapWnd::kPointerWatchTimer)); // nothing to watch for
    frame.SetRecording(false);
    EXPECT_EQ(frame.editable, 1);
    EXPECT_EQ(frame.transparent, 0);
}

TEST_F(RecorderFixture, ACornerDragResizesDownToTheMinimumAndTheToolbarFollows) {
    writeSettings(6);
    toolbar.create();
    frame.MoveWindowPixels(Rect::fromSize(100, 100, 400, 300));
    ASSERT_TRUE(WindowHarness::showAndExpose(&frame));
    // The offscreen platform has no window manager: the frame resizes itself.
    harness.press(&frame, QPoint(398, 298));
    ASSERT_TRUE(frame.resizingByItself());
    QTest::mouseMove(frame.windowHandle(), QPoint(450, 350)); // outside the ring: the press holds
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 452, 352));
    EXPECT_EQ(toolbar.pos(), QPoint(552 - 300 - 2, 452 + 2));
    QTest::mouseMove(frame.windowHandle(), QPoint(10, 10));
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 280, 160));
    EXPECT_EQ(toolbar.pos(), QPoint(380 - 300 - 2, 260 + 2));
    QTest::mouseRelease(frame.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(frame.resizingByItself());

    // The program may still make it smaller (a small picked region).
    frame.MoveWindowPixels(Rect::fromSize(10, 10, 100, 50));
    EXPECT_EQ(frame.geometry(), QRect(10, 10, 100, 50));
}

TEST_F(RecorderFixture, TheToolbarIsSetUpFromTheSettingsFile) {
    writeSettings(9);
    toolbar.create();
    EXPECT_EQ(toolbar.settings.time, 9);
    EXPECT_EQ(toolbar.size(), QSize(300, 30));
    EXPECT_EQ(toolbar.button().geometry().size(), QSize(300, 30));
    EXPECT_EQ(toolbar.Label(), "录制动图(9)秒");
    EXPECT_TRUE(toolbar.button().progressMode);
    EXPECT_EQ(toolbar.button().progressColour, 0x83C02Eu);
    EXPECT_EQ(toolbar.button().textStyle.size, 14);
    EXPECT_TRUE(toolbar.button().textStyle.bold && toolbar.button().textStyle.shadow);
    EXPECT_TRUE(toolbar.control(CRecorderDlg::kCloseButton)->isHidden());
    EXPECT_TRUE(toolbar.control(CRecorderDlg::kRegionButton)->isHidden());
    toolbar.onCommand(kIdCancel); // does nothing
    EXPECT_EQ(toolbar.recording.load(), 0);
}

TEST_F(RecorderFixture, ASixSecondRecordingCountsDownStopsAndIsHandedToTheLibrary) {
    writeSettings(6);
    toolbar.create();
    startFromPanel();
    EXPECT_EQ(toolbar.recording.load(), 1);
    EXPECT_EQ(toolbar.Label(), "启动录像机");
    EXPECT_EQ(panel.calls, std::vector<std::string>{"hide"});
    EXPECT_EQ(frame.editable, 0);
    EXPECT_EQ(frame.transparent, 1);

    std::vector<std::string> labels;
    for (int elapsed = 200; elapsed <= 5800; elapsed += 200) {
        harness.advance(200);
        if (labels.empty() || labels.back() != toolbar.Label()) {
            labels.push_back(toolbar.Label());
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"录像中6秒，停止()", "录像中5秒，停止()",
                                                "录像中4秒，停止()", "录像中3秒，停止()",
                                                "录像中2秒，停止()", "录像中1秒，停止()",
                                                "录像中0秒，停止()"}));
    EXPECT_NEAR(toolbar.Progress(), 5800 / 6000.0, 1e-6);
    EXPECT_EQ(toolbar.stopRequested.load(), 0);

    harness.advance(200); // 6.0 s
    EXPECT_EQ(toolbar.Label(), "录像完成，请稍等");
    EXPECT_EQ(toolbar.stopRequested.load(), 1);
    EXPECT_EQ(toolbar.recording.load(), 1);
    harness.advance(400); // 6.4 s: still within the half second
    EXPECT_EQ(toolbar.recording.load(), 1);
    EXPECT_TRUE(library.works.empty());

    harness.advance(200); // the first tick after 6.5 s finishes
    EXPECT_EQ(toolbar.recording.load(), 0);
    EXPECT_EQ(toolbar.captureFinished.load(), 1);
    EXPECT_EQ(toolbar.stopRequested.load(), 0);
    EXPECT_EQ(toolbar.startTime, 0u);
    EXPECT_FALSE(toolbar.isTimerRunning(CRecorderDlg::kRecordTimer));
    ASSERT_EQ(library.works.size(), 1u);
    EXPECT_TRUE(library.works[0].starts_with("movies/") && library.works[0].ends_with(".clip"));
    EXPECT_TRUE(std::filesystem::exists(library.works[0])); // the writer made the clip
    EXPECT_TRUE(std::filesystem::exists("movies/thumbnail.db"));
    EXPECT_EQ(toolbar.Label(), "录像完成，请稍等");
    EXPECT_EQ(toolbar.Progress(), 0.0f);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"hide", "show"}));
    EXPECT_TRUE(frame.isHidden());
    EXPECT_TRUE(toolbar.isHidden());
    EXPECT_EQ(frame.editable, 1);
    EXPECT_EQ(frame.transparent, 0);
}

TEST_F(RecorderFixture, AThreadThatCannotStartLeavesTheToolbarReadyAndSaysSo) {
    writeSettings(6);
    toolbar.create();
    auto starter = toolbar.startCaptureThread;
    toolbar.startCaptureThread = [](std::unique_ptr<CaptureJob>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    startFromPanel();
    EXPECT_EQ(toolbar.recording.load(), 0);
    EXPECT_EQ(toolbar.captureFinished.load(), 1);
    EXPECT_EQ(toolbar.Label(), kCannotStartLabel);
    EXPECT_FALSE(toolbar.isTimerRunning(CRecorderDlg::kRecordTimer));
    EXPECT_TRUE(library.works.empty());

    // The next start records as always.
    toolbar.startCaptureThread = starter;
    toolbar.OnOK();
    EXPECT_EQ(toolbar.recording.load(), 1);
    EXPECT_TRUE(toolbar.isTimerRunning(CRecorderDlg::kRecordTimer));
    toolbar.OnOK();
    EXPECT_EQ(toolbar.recording.load(), 0);
}

TEST_F(RecorderFixture, TwoRecordingsWithinOneSecondGetNamesAndClipsOfTheirOwn) {
    writeSettings(6);
    toolbar.create();
    // The seconds ahead are the names of works already: two GIFs, two clips, and two tiles whose
    // files are gone.
    std::filesystem::create_directories("gif");
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    for (int second = 0; second < 6; ++second) {
        taken.push_back(RecordingNameAt(now + second));
    }
    for (int i : {0, 1}) {
        testing::WriteFile("gif/" + taken[size_t(i)] + ".gif", "GIF89a");
    }
    for (int i : {2, 3}) {
        testing::WriteFile("movies/" + taken[size_t(i)] + ".clip", "an older recording");
    }
    library.shownNames = {taken[4], taken[5]};

    for (int run = 0; run < 2; ++run) {
        startFromPanel();
        toolbar.OnOK();
    }
    ASSERT_EQ(library.works.size(), 2u);
    EXPECT_NE(library.works[0], library.works[1]);
    for (const std::string& work : library.works) {
        EXPECT_GT(std::filesystem::path(work).stem().string(), taken.back()) << work;
        EXPECT_TRUE(std::filesystem::exists(work)) << work;
    }
    EXPECT_EQ(testing::ReadFile("movies/" + taken[2] + ".clip"), "an older recording");
    EXPECT_TRUE(desktop.messages.empty());
}

TEST_F(RecorderFixture, AClipThatCannotBeCreatedStartsNothingAndSaysWhy) {
    writeSettings(6);
    toolbar.create();
    std::filesystem::remove("movies");
    testing::WriteFile("movies", "a file where the folder goes");
    startFromPanel();
    EXPECT_EQ(toolbar.recording.load(), 0);
    EXPECT_FALSE(toolbar.isTimerRunning(CRecorderDlg::kRecordTimer));
    EXPECT_TRUE(panel.calls.empty()); // the panel stays for another try
    EXPECT_TRUE(frame.isHidden());
    EXPECT_TRUE(toolbar.isHidden());
    ASSERT_TRUE(waitFor([this] { return !desktop.messages.empty(); }));
    EXPECT_EQ(desktop.messages, std::vector<std::string>{"无法录像|无法开始录像：录像文件夹 " +
                                                         MakeAppPath("movies") + " 不存在。"});
    harness.advance(7000);
    EXPECT_TRUE(library.works.empty());
}

TEST_F(RecorderFixture, TheRecordingLabelShowsTheHotkey) {
    writeSettings(3, HotkeySpec{.ctrl = 1, .key = kKeyF9});
    toolbar.create();
    startFromPanel();
    harness.advance(200);
    EXPECT_EQ(toolbar.Label(), "录像中3秒，停止(CTRL+F9)");
    toolbar.OnOK();
}

TEST_F(RecorderFixture, TheHotkeyFollowsTheRecordingState) {
    writeSettings(6);
    toolbar.create();
    panel.onStart = [this] { startFromPanel(); };

    toolbar.OnHotKey(kHotkeyId + 1); // another id
    EXPECT_TRUE(panel.calls.empty());
    // Idle: the panel's start command.
    toolbar.OnHotKey(kHotkeyId);
    EXPECT_EQ(toolbar.recording.load(), 1);
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"start", "hide"}));
    // Recording: finishes at once, before the length has run out.
    harness.advance(1000);
    toolbar.OnHotKey(kHotkeyId);
    EXPECT_EQ(toolbar.recording.load(), 0);
    EXPECT_EQ(library.works.size(), 1u);

    // Between the end of the length and the finishing tick it does nothing.
    toolbar.OnHotKey(kHotkeyId);
    harness.advance(6000);
    ASSERT_EQ(toolbar.stopRequested.load(), 1);
    ASSERT_TRUE(waitFor([this] { return toolbar.captureFinished.load() == 1; }));
    toolbar.OnHotKey(kHotkeyId);
    EXPECT_EQ(toolbar.recording.load(), 1);
    EXPECT_EQ(library.works.size(), 1u);
    harness.advance(600);
    EXPECT_EQ(toolbar.recording.load(), 0);
    EXPECT_EQ(library.works.size(), 2u);
}

TEST_F(RecorderFixture, TheHotkeyWaitsWhileADialogOfOursIsModal) {
    writeSettings(6);
    toolbar.create();
    panel.onStart = [this] { startFromPanel(); };
    QWidget dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    ASSERT_TRUE(WindowHarness::showAndExpose(&dialog));
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    toolbar.OnHotKey(kHotkeyId);
    EXPECT_TRUE(panel.calls.empty());
    dialog.hide();
    toolbar.OnHotKey(kHotkeyId);
    EXPECT_EQ(toolbar.recording.load(), 1);
    toolbar.OnOK();
}

TEST_F(RecorderFixture, AStartArrivingWhileFinishingIsIgnored) {
    writeSettings(6);
    toolbar.create();
    library.onAdd = [this] { toolbar.OnOK(); };
    startFromPanel();
    toolbar.OnOK();
    EXPECT_EQ(toolbar.recording.load(), 0);
    EXPECT_EQ(library.works.size(), 1u);
    EXPECT_FALSE(toolbar.isTimerRunning(CRecorderDlg::kRecordTimer));
}

TEST_F(RecorderFixture, UnderAFullScreenProgramTheToolbarSitsInsideTheFramesLowerRightCorner) {
    writeSettings(6);
    toolbar.create();
    frame.MoveWindowPixels(Rect::fromSize(0, 0, 800, 600));
    EXPECT_EQ(toolbar.pos(), QPoint(800 - 300 - 2, 600 + 2));
    SetForegroundCoversDesktopQuery([] { return true; });
    toolbar.PlaceToolbar();
    EXPECT_EQ(toolbar.pos(), QPoint(800 - 300 - 2, 600 - 30 - 2));
}

TEST_F(RecorderFixture, OverTheWholeScreenTheToolbarStaysOnTheScreen) {
    writeSettings(6);
    toolbar.create();
    const Rect desktop = desktopRect();
    frame.MoveWindowPixels(desktop);
    const QRect screen(desktop.left, desktop.top, desktop.width(), desktop.height());
    EXPECT_TRUE(screen.contains(toolbar.geometry())) << toolbar.geometry().y();
    EXPECT_EQ(toolbar.pos(), QPoint(desktop.right - 300 - 2, desktop.bottom - 30 - 2));
}

TEST_F(RecorderFixture, TheSettingsAreWrittenOnceOnTheWayOut) {
    writeSettings(6);
    {
        CCapWnd otherFrame;
        CRecorderDlg never{otherFrame};
        never.settings.time = 60;
    } // never set up: the file stays
    RecorderSettings read = ZeroedSettings();
    ASSERT_TRUE(LoadSettings(kSettingsFileName, read));
    EXPECT_EQ(read.time, 6);

    toolbar.create();
    toolbar.settings.time = 12;
    toolbar.SaveSettingsOnce();
    toolbar.settings.time = 30;
    toolbar.SaveSettingsOnce();
    ASSERT_TRUE(LoadSettings(kSettingsFileName, read));
    EXPECT_EQ(read.time, 12);
}

} // namespace
} // namespace vp
