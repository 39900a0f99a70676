// The region frame and the recording toolbar on the offscreen platform, timed by the manual clock:
// the frame's corners, click-through state and minimum size, and one recording's road from start
// to the hand-over of the clip.
#include "gifmaking/ClipFile.h"
#include "platform/CaptureSource.h"
#include "platform/Desktop.h"
#include "platform/DesktopServices.h"
#include "platform/ForegroundWindow.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/ScreenPixels.h"
#include "recording/CaptureThread.h"
#include "recording/NewWorkSink.h"
#include "recording/RecorderLabels.h"
#include "recording/RecordingFault.h"
#include "recording/ScreenShareMessages.h"
#include "recording/ui/CCapWnd.h"
#include "recording/ui/CCountdownWnd.h"
#include "recording/ui/CRecorderDlg.h"
#include "recording/ui/RecorderPanelLink.h"
#include "recording/ui/RecordingTexts.h"
#include "settings/AppPaths.h"
#include "settings/RecorderSettings.h"
#include "tests/recording/ProgramLanguage.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitForEvents.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/ui/TextRenderer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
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
    return testing::WaitForEvents(condition, std::chrono::seconds(5));
}

// A screen of one colour, which the test changes while the capture thread copies it. A copy may
// be held up (the test opens `hold` again) to keep the recording in its finishing wait.
struct ColourScreen {
    std::atomic<uint32_t> colour{0x0000FF};
    std::atomic<int> grabs{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};
};

class ColourSource final : public CaptureSource {
public:
    ColourSource(ColourScreen& screen, const Rect& region) : m_screen(screen), m_region(region) {}
    bool open(const CaptureRequest&, std::string*) override { return true; }
    Rect screen() const override { return m_region; }
    Rect region() const override { return m_region; }
    bool grab(std::vector<uint8_t>& pixels) override {
        while (m_screen.hold.load()) {
            m_screen.holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const uint32_t colour = m_screen.colour.load();
        pixels.resize(size_t(m_region.width()) * size_t(m_region.height()) * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = uint8_t(colour);
            pixels[i + 1] = uint8_t(colour >> 8);
            pixels[i + 2] = uint8_t(colour >> 16);
            pixels[i + 3] = 255;
        }
        ++m_screen.grabs;
        return true;
    }
    bool ended() const override { return false; }

private:
    ColourScreen& m_screen;
    Rect m_region;
};

constexpr uint32_t kBlue = 0x0000FF, kMagenta = 0xFF00FF, kGreen = 0x00FF00;

// The colour in the middle of each frame of a clip (away from the watermark), as one of the pure
// colours the screen showed, and each frame's duration.
struct ClipColours {
    std::vector<uint32_t> colours;
    std::vector<int32_t> durations;
};
ClipColours clipColours(const std::string& path) {
    ClipColours result;
    ClipFile clip;
    if (!LoadClip(path, clip))
        return result;
    for (size_t i = 0; i < clip.frames.size(); ++i) {
        std::vector<uint8_t> pixels;
        DecodeFrame(clip, int32_t(i), pixels);
        const ClipFrame& frame = clip.frames[i];
        const size_t middle =
            (size_t(frame.height / 2) * size_t(frame.width) + size_t(frame.width / 2)) * 4;
        uint32_t colour = 0;
        if (middle + 2 < pixels.size()) {
            colour = (pixels[middle] > 128 ? 0x0000FFu : 0u) |
                     (pixels[middle + 1] > 128 ? 0x00FF00u : 0u) |
                     (pixels[middle + 2] > 128 ? 0xFF0000u : 0u);
        }
        result.colours.push_back(colour);
        result.durations.push_back(frame.duration);
    }
    return result;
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

    // Recordings copy `screen` instead of the display.
    void recordColourScreen() {
        toolbar.makeSource = [this](const CaptureRequest& request, const CaptureSourceOptions&) {
            RecordingSource made;
            made.source = std::make_unique<ColourSource>(screen, request.region);
            made.opened = true;
            return made;
        };
    }
    // The stop of the button or the hotkey: the writer drains the store, then the clip is
    // handed over.
    void stopAndWait() {
        toolbar.OnOK();
        ASSERT_TRUE(waitForIdle());
    }
    bool waitForIdle() {
        return waitFor([this] { return toolbar.Idle(); });
    }
    // The length ran out at the last tick: the capture has ended before the grace's tick.
    void waitForCaptureEnd() {
        ASSERT_TRUE(waitFor([this] { return !toolbar.session().captureRunning(); }));
    }
    bool moviesFolderEmpty() const { return std::filesystem::is_empty("movies"); }

    testing::TempDir dir;
    ColourScreen screen;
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
    EXPECT_TRUE(frame.PointerWatchRunning());
    harness.moveTo(QPoint(250, 250)); // inside the hole, far from the corners
    harness.advance(30);
    EXPECT_EQ(frame.transparent, 1);
    harness.moveTo(QPoint(480, 390)); // the lower right corner square
    harness.advance(10);
    EXPECT_EQ(frame.transparent, 0);
    EXPECT_FALSE(frame.PointerWatchRunning());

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
    EXPECT_FALSE(frame.PointerWatchRunning());
    EXPECT_EQ(frame.transparent, 1);
    frame.show();
    EXPECT_TRUE(frame.PointerWatchRunning());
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
    EXPECT_FALSE(frame.PointerWatchRunning()); // nothing to watch for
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
    EXPECT_TRUE(toolbar.Idle());
}

TEST_F(RecorderFixture, ASixSecondRecordingCountsDownStopsAndIsHandedToTheLibrary) {
    writeSettings(6);
    toolbar.create();
    startFromPanel();
    EXPECT_FALSE(toolbar.Idle());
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
    EXPECT_NE(toolbar.session().state(), RecordingSession::State::Draining);

    harness.advance(200); // 6.0 s
    EXPECT_EQ(toolbar.Label(), "录像完成，请稍等");
    EXPECT_EQ(toolbar.session().state(), RecordingSession::State::Draining);
    EXPECT_FALSE(toolbar.Idle());
    harness.advance(400); // 6.4 s: still within the half second
    EXPECT_FALSE(toolbar.Idle());
    EXPECT_TRUE(library.works.empty());

    waitForCaptureEnd();
    harness.advance(200); // the first tick after 6.5 s finishes
    EXPECT_TRUE(toolbar.Idle());
    EXPECT_FALSE(toolbar.session().captureRunning());
    EXPECT_NE(toolbar.session().state(), RecordingSession::State::Draining);
    EXPECT_EQ(toolbar.RecordedMs(), 0u);
    EXPECT_FALSE(toolbar.RecordTimerRunning());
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
    toolbar.session().setThreadStarter([](std::unique_ptr<CaptureJob>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    startFromPanel();
    EXPECT_TRUE(toolbar.Idle());
    EXPECT_FALSE(toolbar.session().captureRunning());
    EXPECT_EQ(toolbar.Label(), kCannotStartLabel);
    EXPECT_FALSE(toolbar.RecordTimerRunning());
    EXPECT_TRUE(library.works.empty());

    // The next start records as always.
    toolbar.session().setThreadStarter(
        [](std::unique_ptr<CaptureJob> job) { return std::thread(CaptureThread, std::move(job)); });
    toolbar.OnOK();
    EXPECT_FALSE(toolbar.Idle());
    EXPECT_TRUE(toolbar.RecordTimerRunning());
    stopAndWait();
    EXPECT_TRUE(toolbar.Idle());
}

TEST_F(RecorderFixture, EachRecordingDrawsThePointerAsTheSettingSaysAtItsStart) {
    RecorderSettings settings;
    settings.time = 6;
    settings.more.cursor = true;
    ASSERT_TRUE(SaveSettings(kSettingsFileName, settings));
    toolbar.create();
    recordColourScreen();
    auto maker = toolbar.makeSource;
    std::vector<bool> asked;
    toolbar.makeSource = [&](const CaptureRequest& request, const CaptureSourceOptions& options) {
        asked.push_back(request.pointer);
        return maker(request, options);
    };
    for (bool changedTo : {false, true}) {
        startFromPanel();
        ASSERT_FALSE(toolbar.Idle());
        stopAndWait();
        ASSERT_TRUE(toolbar.Idle());
        toolbar.settings.more.cursor = changedTo; // as the settings dialog changes it
    }
    startFromPanel();
    stopAndWait();
    EXPECT_EQ(asked, (std::vector<bool>{true, false, true}));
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
        stopAndWait();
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
    EXPECT_TRUE(toolbar.Idle());
    EXPECT_FALSE(toolbar.RecordTimerRunning());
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
    stopAndWait();
}

TEST_F(RecorderFixture, TheHotkeyFollowsTheRecordingState) {
    writeSettings(6);
    toolbar.create();
    panel.onStart = [this] { startFromPanel(); };

    toolbar.OnHotKey(kHotkeyId + 1); // another id
    EXPECT_TRUE(panel.calls.empty());
    // Idle: the panel's start command.
    toolbar.OnHotKey(kHotkeyId);
    EXPECT_FALSE(toolbar.Idle());
    EXPECT_EQ(panel.calls, (std::vector<std::string>{"start", "hide"}));
    // Recording: finishes at once, before the length has run out.
    harness.advance(1000);
    toolbar.OnHotKey(kHotkeyId);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(library.works.size(), 1u);

    // Between the end of the length and the finishing tick it does nothing.
    toolbar.OnHotKey(kHotkeyId);
    harness.advance(6000);
    ASSERT_EQ(toolbar.session().state(), RecordingSession::State::Draining);
    ASSERT_TRUE(waitFor([this] { return !toolbar.session().captureRunning(); }));
    toolbar.OnHotKey(kHotkeyId);
    EXPECT_FALSE(toolbar.Idle());
    EXPECT_EQ(library.works.size(), 1u);
    harness.advance(600);
    EXPECT_TRUE(toolbar.Idle());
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
    EXPECT_FALSE(toolbar.Idle());
    stopAndWait();
}

TEST_F(RecorderFixture, AStartArrivingWhileFinishingIsIgnored) {
    writeSettings(6);
    toolbar.create();
    library.onAdd = [this] { toolbar.OnOK(); };
    startFromPanel();
    stopAndWait();
    EXPECT_TRUE(toolbar.Idle());
    EXPECT_EQ(library.works.size(), 1u);
    EXPECT_FALSE(toolbar.RecordTimerRunning());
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

// While paused no frame is taken and the time left stands still; the label and the ring say so.
// On resume the clip goes on: the frames before and after the pause lie side by side with their
// ordinary durations, and nothing the screen showed during the pause is in the clip.
TEST_F(RecorderFixture, APauseTakesNoFrameStopsTheTimeLeftAndTurnsTheRingAmber) {
    writeSettings(6); // the pause hotkey keeps its default, Shift+F9
    toolbar.create();
    recordColourScreen();
    screen.colour = kBlue;
    startFromPanel();
    ASSERT_TRUE(waitFor([this] { return screen.grabs >= 3; }));
    harness.advance(1000);
    EXPECT_EQ(toolbar.Label(), "录像中5秒，停止()");
    EXPECT_EQ(frame.RingColour(), CCapWnd::kRecordingColour);
    const float progress = toolbar.Progress();

    toolbar.OnHotKey(kPauseHotkeyId);
    EXPECT_EQ(toolbar.session().state(), RecordingSession::State::Paused);
    EXPECT_EQ(toolbar.Label(), "已暂停，继续(SHIFT+F9)");
    EXPECT_EQ(frame.RingColour(), CCapWnd::kPausedColour);
    EXPECT_NE(CCapWnd::kPausedColour, CCapWnd::kRecordingColour);
    EXPECT_EQ(toolbar.pauseButton().bar.text(), "继续");
    screen.colour = kMagenta; // what the user does meanwhile
    const int grabsAtPause = screen.grabs;
    // Frames would be due every 201 ms: a second of the capture thread's time takes none, and
    // five seconds on the toolbar's clock (the length is six) change nothing either.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    harness.advance(5000);
    EXPECT_LE(screen.grabs, grabsAtPause + 1); // at most the copy under way, which is dropped
    EXPECT_EQ(toolbar.Label(), "已暂停，继续(SHIFT+F9)");
    EXPECT_EQ(toolbar.Progress(), progress);
    EXPECT_EQ(toolbar.RecordedMs(), 1000u);
    EXPECT_NE(toolbar.session().state(), RecordingSession::State::Draining);
    EXPECT_FALSE(toolbar.Idle());

    screen.colour = kGreen;
    harness.click(&toolbar.pauseButton().bar, QPoint(4, 4)); // resumes, as the hotkey would
    EXPECT_NE(toolbar.session().state(), RecordingSession::State::Paused);
    EXPECT_EQ(toolbar.Label(), "录像中5秒，停止()");
    EXPECT_EQ(frame.RingColour(), CCapWnd::kRecordingColour);
    EXPECT_EQ(toolbar.pauseButton().bar.text(), "暂停");
    const int grabsAtResume = screen.grabs;
    ASSERT_TRUE(waitFor([&] { return screen.grabs >= grabsAtResume + 3; }));
    harness.advance(4800);
    EXPECT_EQ(toolbar.Label(), "录像中0秒，停止()");
    EXPECT_EQ(toolbar.RecordedMs(), 5800u);
    harness.advance(200); // the length (of recorded time) ran out
    waitForCaptureEnd();
    harness.advance(600); // and the half second passed
    EXPECT_TRUE(toolbar.Idle());
    ASSERT_EQ(library.works.size(), 1u);

    const ClipColours clip = clipColours(library.works[0]);
    ASSERT_GE(clip.colours.size(), 5u);
    const auto firstGreen = std::find(clip.colours.begin(), clip.colours.end(), kGreen);
    EXPECT_GE(firstGreen - clip.colours.begin(), 2); // the third copy may have met the pause
    EXPECT_TRUE(
        std::all_of(clip.colours.begin(), firstGreen, [](uint32_t c) { return c == kBlue; }));
    EXPECT_TRUE(
        std::all_of(firstGreen, clip.colours.end(), [](uint32_t c) { return c == kGreen; }));
    EXPECT_TRUE(std::all_of(clip.durations.begin(), clip.durations.end(),
                            [](int32_t d) { return d == 1000 / 5; }));
}

// A pause means nothing before the first frame, after the length ran out, or while idle.
TEST_F(RecorderFixture, APauseOutsideARunningRecordingDoesNothing) {
    writeSettings(6);
    toolbar.create();
    recordColourScreen();
    toolbar.OnHotKey(kPauseHotkeyId);
    EXPECT_NE(toolbar.session().state(), RecordingSession::State::Paused);
    toolbar.settings.more.countdown = 3;
    startFromPanel();
    toolbar.TogglePause();
    EXPECT_NE(toolbar.session().state(), RecordingSession::State::Paused);
    // The length runs from the first frame, once the digits have left the screen.
    harness.advance(3000 + CRecorderDlg::kCountdownSettleMs);
    ASSERT_TRUE(waitFor(
        [this] { return toolbar.session().state() == RecordingSession::State::Recording; }));
    harness.advance(6000);
    EXPECT_EQ(toolbar.session().state(), RecordingSession::State::Draining);
    toolbar.TogglePause();
    EXPECT_NE(toolbar.session().state(), RecordingSession::State::Paused);
    waitForCaptureEnd();
    harness.advance(600);
    EXPECT_EQ(library.works.size(), 1u);
}

// The countdown shows its digits over the region while no frame is taken; its window has left
// before the first frame and the length runs from there. The start/stop hotkey cancels it.
TEST_F(RecorderFixture, TheCountdownTakesNoFrameUntilItsDigitsAreGone) {
    writeSettings(3);
    toolbar.create();
    recordColourScreen();
    toolbar.settings.more.countdown = 3;
    startFromPanel();
    ASSERT_TRUE(toolbar.CountingDown());
    ASSERT_NE(toolbar.countdownWindow(), nullptr);
    EXPECT_EQ(toolbar.countdownWindow()->Seconds(), 3);
    EXPECT_EQ(toolbar.Label(), "3秒后开始，取消()");
    // The digits sit in the middle of the region.
    const QPoint offCentre = toolbar.countdownWindow()->geometry().center() -
                             LogicalOf(frame.RecordingRegion()).center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
    std::vector<int> digits;
    for (int i = 0; i < 14; ++i) {
        harness.advance(200);
        if (toolbar.countdownWindow() &&
            (digits.empty() || digits.back() != toolbar.countdownWindow()->Seconds()))
            digits.push_back(toolbar.countdownWindow()->Seconds());
    }
    EXPECT_EQ(digits, (std::vector<int>{3, 2, 1}));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(screen.grabs, 0);
    harness.advance(200); // 3 s: the digits go, the recording begins
    EXPECT_FALSE(toolbar.CountingDown());
    EXPECT_EQ(toolbar.countdownWindow(), nullptr);
    EXPECT_EQ(toolbar.Label(), "录像中3秒，停止()");
    // The windows beneath get a moment to paint the digits' place before the first frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(screen.grabs, 0);
    harness.advance(CRecorderDlg::kCountdownSettleMs);
    ASSERT_TRUE(waitFor([this] { return screen.grabs >= 2; }));
    harness.advance(2800);
    EXPECT_NE(toolbar.session().state(),
              RecordingSession::State::Draining); // 6 s since the start: 2.8 s recorded
    harness.advance(200);
    waitForCaptureEnd();
    harness.advance(600);
    ASSERT_EQ(library.works.size(), 1u);
    EXPECT_GE(clipColours(library.works[0]).colours.size(), 2u);

    // The hotkey during the countdown ends it without a work.
    startFromPanel();
    harness.advance(1000);
    ASSERT_TRUE(toolbar.CountingDown());
    toolbar.OnHotKey(kHotkeyId);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(toolbar.countdownWindow(), nullptr);
    EXPECT_EQ(library.works.size(), 1u);
}

// A cancel leaves nothing behind in every state of a recording: no clip, no thumbnail record, no
// work; the frame and the toolbar go and the panel comes back.
TEST_F(RecorderFixture, ACancelInEveryStateLeavesNoClipThumbnailOrWork) {
    writeSettings(6);
    toolbar.create();
    recordColourScreen();
    using State = RecordingSession::State;
    // Draining twice: after the length ran out, and after a stop whose writer is held up.
    struct Case {
        State state;
        bool stopped;
    };
    for (const Case c :
         {Case{State::CountingDown, false}, Case{State::Recording, false},
          Case{State::Paused, false}, Case{State::Draining, false}, Case{State::Draining, true}}) {
        SCOPED_TRACE(int(c.state) * 2 + int(c.stopped));
        const State state = c.state;
        toolbar.settings.more.countdown = state == State::CountingDown ? 5 : 0;
        panel.calls.clear();
        screen.grabs = 0;
        startFromPanel();
        EXPECT_FALSE(toolbar.cancelButton().isHidden());
        EXPECT_FALSE(toolbar.pauseButton().isHidden());
        EXPECT_EQ(toolbar.cancelButton().bar.text(), "x");
        if (state == State::CountingDown) {
            harness.advance(1000);
            ASSERT_TRUE(toolbar.CountingDown());
        } else {
            ASSERT_TRUE(waitFor([this] { return screen.grabs >= 2; }));
            harness.advance(1000);
        }
        if (state == State::Paused)
            toolbar.TogglePause();
        if (state == State::Draining && !c.stopped)
            harness.advance(5000); // the length ran out
        if (state == State::Draining && c.stopped) {
            // The stop waits for the writer; the cancel comes during that wait.
            screen.hold = true;
            ASSERT_TRUE(waitFor([this] { return screen.holding.load(); }));
            toolbar.OnOK();
            ASSERT_EQ(toolbar.session().state(), RecordingSession::State::Draining);
            toolbar.Cancel();
            screen.hold = false;
            screen.holding = false;
        } else {
            ASSERT_EQ(toolbar.session().state(), state);
            harness.click(&toolbar.cancelButton().bar, QPoint(4, 4));
        }
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(toolbar.Idle());
        EXPECT_FALSE(toolbar.session().captureRunning());
        EXPECT_TRUE(library.works.empty());
        EXPECT_TRUE(moviesFolderEmpty()); // neither the clip nor a thumbnail database
        EXPECT_EQ(panel.calls, (std::vector<std::string>{"hide", "show"}));
        EXPECT_TRUE(frame.isHidden());
        EXPECT_TRUE(toolbar.isHidden());
        EXPECT_TRUE(toolbar.cancelButton().isHidden());
        EXPECT_EQ(frame.RingColour(), CCapWnd::kRecordingColour);
        EXPECT_NE(toolbar.session().state(), RecordingSession::State::Paused);
        EXPECT_EQ(toolbar.countdownWindow(), nullptr);
        EXPECT_EQ(toolbar.Label(), "录制动图(6)秒");
        EXPECT_FALSE(toolbar.RecordTimerRunning());
    }
    // The next recording keeps its work as always.
    toolbar.settings.more.countdown = 0;
    startFromPanel();
    stopAndWait();
    EXPECT_EQ(library.works.size(), 1u);
}

TEST_F(RecorderFixture, WhileTheDesktopsDialogIsOpenTheToolbarSaysSoAndGivesItUpOnRequest) {
    writeSettings(6);
    toolbar.desktop.capture = CaptureBackend::Portal;
    toolbar.create();
    // The hotkey (and `vorplex --toggle`, which is the hotkey), the toolbar's x and its button.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"hotkey", [&] { toolbar.OnHotKey(kHotkeyId); }},
        {"x", [&] { harness.click(&toolbar.cancelButton().bar, QPoint(4, 4)); }},
        {"button", [&] { toolbar.OnOK(); }},
    };
    for (const auto& [name, giveUp] : ways) {
        SCOPED_TRACE(name);
        std::string label;
        bool xShown = false;
        uint8_t before = 9, after = 0;
        toolbar.makeSource = [&](const CaptureRequest&, const CaptureSourceOptions& options) {
            // The portal's wait lets events through: the give-up comes in during it.
            label = toolbar.Label();
            xShown = !toolbar.cancelButton().isHidden();
            before = options.cancel->load();
            giveUp();
            after = options.cancel->load();
            RecordingSource made;
            made.problem = after == 1 ? CaptureProblem::GivenUp : CaptureProblem::Failed;
            made.error = "the recording was stopped before the desktop's dialog was answered";
            return made;
        };
        startFromPanel();
        EXPECT_EQ(label, "等待桌面的屏幕共享对话框…");
        EXPECT_TRUE(xShown);
        EXPECT_EQ(before, 0);
        EXPECT_EQ(after, 1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(desktop.messages.empty()); // given up on purpose: nothing to tell
        EXPECT_TRUE(toolbar.Idle());
        EXPECT_TRUE(toolbar.isHidden());
        EXPECT_TRUE(frame.isHidden());
        EXPECT_TRUE(toolbar.cancelButton().isHidden());
        EXPECT_EQ(toolbar.Label(), "录制动图(6)秒");
        EXPECT_TRUE(moviesFolderEmpty());
    }

    // A desktop that shares nothing is told in the user's words alone, its reason left out.
    toolbar.makeSource = [](const CaptureRequest&, const CaptureSourceOptions&) {
        RecordingSource made;
        made.problem = CaptureProblem::NoStream;
        made.error = "the desktop's screen-cast portal shared no stream";
        return made;
    };
    startFromPanel();
    QCoreApplication::processEvents();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].find("shared no stream"), std::string::npos)
        << desktop.messages[0];
    EXPECT_NE(desktop.messages[0].find("没有共享任何显示器"), std::string::npos)
        << desktop.messages[0];

    // The next start with an answered dialog records as always.
    recordColourScreen();
    startFromPanel();
    ASSERT_FALSE(toolbar.Idle());
    stopAndWait();
    EXPECT_EQ(library.works.size(), 1u);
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

// The toolbar's texts in each language, through one recording with a countdown and a pause, and
// the messages of a start that records nothing. Each label fits the button it is shown on (the
// side buttons take their room while a recording runs), with the longer hotkeys a user picks.
struct ToolbarTexts {
    Language language;
    const char* name;
    const char *idle, *countdown, *recording, *paused, *finishing;
    const char *pause, *resume, *pauseHint, *cancelHint;
    const char* waiting;                               // while the desktop's sharing dialog is open
    const char *cancelledMessage, *startFailedMessage; // the folder's path follows the latter
};

void PrintTo(const ToolbarTexts& texts, std::ostream* out) {
    *out << texts.name;
}

class ToolbarLanguageTest : public RecorderFixture,
                            public ::testing::WithParamInterface<ToolbarTexts> {
protected:
    // The label as shown: fits the button as it is laid out now.
    std::string fittingLabel() {
        const CStaticBar& bar = toolbar.button();
        const std::string label = toolbar.Label();
        const QRectF ink =
            MeasureText(label, bar.textStyle.face, bar.textStyle.size, bar.textStyle.bold);
        EXPECT_LE(ink.width() + 2, bar.width()) << label;
        return label;
    }

    testing::ProgramLanguage language{GetParam().language};
};

TEST_P(ToolbarLanguageTest, ARecordingWithACountdownAndAPauseSpeaksTheProgramsLanguage) {
    const ToolbarTexts& want = GetParam();
    ASSERT_GE(language.loaded(), 1);
    writeSettings(3, HotkeySpec{.ctrl = 1, .shift = 1, .key = kKeyF9});
    toolbar.create();
    toolbar.settings.pauseHotkey = HotkeySpec{.ctrl = 1, .shift = 1, .key = kKeyF9 + 1};
    toolbar.settings.more.countdown = 1;
    recordColourScreen();
    EXPECT_EQ(fittingLabel(), want.idle);
    EXPECT_EQ(toolbar.pauseButton().bar.tooltip, want.pauseHint);
    EXPECT_EQ(toolbar.cancelButton().bar.tooltip, want.cancelHint);

    startFromPanel();
    ASSERT_TRUE(toolbar.CountingDown());
    EXPECT_EQ(fittingLabel(), want.countdown);
    harness.advance(1000);
    ASSERT_FALSE(toolbar.CountingDown());
    EXPECT_EQ(fittingLabel(), want.recording);
    EXPECT_EQ(toolbar.pauseButton().bar.text(), want.pause);

    toolbar.TogglePause();
    EXPECT_EQ(fittingLabel(), want.paused);
    EXPECT_EQ(toolbar.pauseButton().bar.text(), want.resume);
    toolbar.TogglePause();
    EXPECT_EQ(toolbar.pauseButton().bar.text(), want.pause);
    harness.advance(CRecorderDlg::kCountdownSettleMs);
    ASSERT_TRUE(waitFor([this] { return screen.grabs >= 1; }));
    harness.advance(3000); // the length ran out: the clip is on its way
    EXPECT_EQ(fittingLabel(), want.finishing);
    waitForCaptureEnd();
    harness.advance(600);
    ASSERT_TRUE(toolbar.Idle());
    EXPECT_EQ(fittingLabel(), want.finishing);
    for (const CNanoWnd* side : {&toolbar.pauseButton(), &toolbar.cancelButton()}) {
        const CStaticBar& bar = side->bar;
        EXPECT_LE(
            MeasureText(bar.text(), bar.textStyle.face, bar.textStyle.size, bar.textStyle.bold)
                    .width() +
                2,
            bar.width())
            << bar.text();
    }
}

TEST_P(ToolbarLanguageTest, AStartThatRecordsNothingSaysWhyInTheProgramsLanguage) {
    const ToolbarTexts& want = GetParam();
    writeSettings(6);
    toolbar.desktop.capture = CaptureBackend::Portal;
    toolbar.create();
    std::string waiting;
    toolbar.makeSource = [&](const CaptureRequest&, const CaptureSourceOptions&) {
        waiting = fittingLabel(); // the dialog is open; the x stands beside the label
        RecordingSource made;
        made.problem = CaptureProblem::Cancelled;
        return made;
    };
    startFromPanel();
    EXPECT_EQ(waiting, want.waiting);
    ASSERT_TRUE(waitFor([this] { return desktop.messages.size() == 1; }));
    EXPECT_EQ(desktop.messages[0], want.cancelledMessage);
    toolbar.desktop.capture = CaptureBackend::X11;

    // The clips' folder is a file: the clip cannot be made.
    recordColourScreen();
    std::filesystem::remove("movies");
    testing::WriteFile("movies", "a file where the folder goes");
    startFromPanel();
    ASSERT_TRUE(waitFor([this] { return desktop.messages.size() == 2; }));
    EXPECT_EQ(desktop.messages[1],
              want.startFailedMessage + MakeAppPath("movies") +
                  (GetParam().language == Language::English ? " does not exist." : " 不存在。"));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ToolbarLanguageTest,
    ::testing::Values(
        ToolbarTexts{Language::Chinese, "Chinese", "录制动图(3)秒",
                     "1秒后开始，取消(CTRL+SHIFT+F9)", "录像中3秒，停止(CTRL+SHIFT+F9)",
                     "已暂停，继续(CTRL+SHIFT+F10)", "录像完成，请稍等", "暂停", "继续",
                     "暂停/继续录像", "取消录像，不保存", "等待桌面的屏幕共享对话框…",
                     "屏幕共享|屏幕共享已取消，这次没有录像。\n要录像，请再点“录制动图”，在系统的"
                     "共享对话框中选择显示器并允许共享。",
                     "无法录像|无法开始录像：录像文件夹 "},
        ToolbarTexts{Language::English, "English", "Record GIF (3 s)",
                     "In 1 s, cancel (CTRL+SHIFT+F9)", "3 s left, stop (CTRL+SHIFT+F9)",
                     "Paused, go on (CTRL+SHIFT+F10)", "Recording done, please wait", "Pause",
                     "Rec", "Pause or resume recording", "Cancel recording without saving",
                     "Waiting for the sharing dialog…",
                     "Screen sharing|Screen sharing was cancelled, so nothing was recorded.\nTo "
                     "record, click “Record GIF” again, then choose a monitor in the system’s "
                     "sharing dialog and allow sharing.",
                     "Cannot record|Could not start recording. The recordings folder "}),
    [](const auto& info) { return std::string(info.param.name); });

// The messages worked out without a window, shown in English: each kind of sharing failure has
// words of its own, and a fault's cause is translated before it is set into its sentence.
TEST(RecordingMessagesInEnglish, EachSharingFailureHasItsOwnWordsAndAFaultItsCauseInItsSentence) {
    const testing::ProgramLanguage language(Language::English);
    ASSERT_GE(language.loaded(), 1);
    std::set<std::string> seen;
    for (CaptureProblem kind :
         {CaptureProblem::Cancelled, CaptureProblem::GivenUp, CaptureProblem::NoPortal,
          CaptureProblem::OtherMonitor, CaptureProblem::NoAnswer, CaptureProblem::PortalFailed,
          CaptureProblem::NoStream, CaptureProblem::StreamFailed, CaptureProblem::Failed}) {
        const std::string text = translatedText("Recording", ScreenShareProblemText(kind));
        EXPECT_TRUE(seen.insert(text).second) << text;
        EXPECT_TRUE(text.ends_with(".")) << text;
    }
    EXPECT_EQ(translatedText(WriteFailedText(ENOSPC, "/m", 17, 125)),
              "The disk is full. The recording was saved up to second 3; the rest could not be "
              "saved.");
    EXPECT_EQ(translatedText(WriteFailedText(EACCES, "/home/%2/movies", 0, 125)),
              "The recordings folder /home/%2/movies cannot be written to, so this recording was "
              "not saved.");
}

} // namespace
} // namespace vp
