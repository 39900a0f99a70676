/*
 * Tests the recording panel against a fake host that keeps the frame and toolbar as plain fields
 * and logs its other requests in order. A test sets the host's fields, calls start() to build and
 * show the panel, then drives it by commands, pointer moves or the harness's clock, and checks the
 * panel's widgets together with what the host was told. What the panel reads while it is being
 * made, such as the hotkey or the language, has to be in place before start(). The second half
 * repeats the text checks once per language through a parameterised fixture.
 */
#include "platform/Desktop.h"
#include "platform/ScreenPixels.h"
#include "recording/ui/CCapListDlg.h"
#include "recording/ui/CapListHost.h"
#include "tests/recording/ProgramLanguage.h"
#include "tests/support/WaitForEvents.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/ui/CStaticBar.h"
#include "toolkit/ui/CTabDlg.h"
#include "toolkit/ui/ControlLayout.h"
#include "toolkit/ui/TextRenderer.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp {
namespace {

using testing::WindowHarness;

// Stands in for the frame, the toolbar and the rest of the program; logs what the panel asks.
class FakeHost : public CapListHost {
public:
    bool frameVisible = false;
    // The outer rectangle of the frame window, borders included, as last passed to MoveFrame.
    Rect frame;
    bool toolbarVisible = false;
    bool recording = false;
    bool fullScreenForeground = false;
    // What the next PickRegion answers; an empty value plays the user who cancels.
    std::optional<Rect> pick;
    std::string toolbarLabel;
    RecorderSettings settings;
    QWidget* page = nullptr;
    QSize pageSize;
    std::vector<std::string> log;

    void ShowFrame() override { frameVisible = true; }
    void HideFrame() override { frameVisible = false; }
    bool FrameVisible() const override { return frameVisible; }
    void MoveFrame(const Rect& window) override {
        frame = window;
        log.push_back("move frame");
    }
    // Four pixels on each side, so a frame is 8 wider and 8 higher than the region inside it. The
    // expected rectangles in the region test rest on these values.
    Rect FrameBorders() const override { return {4, 4, 4, 4}; }
    void ShowToolbar() override { toolbarVisible = true; }
    void HideToolbar() override { toolbarVisible = false; }
    void PlaceToolbar() override { log.push_back("place toolbar"); }
    void StartRecording() override { log.push_back("start recording"); }
    bool Recording() const override { return recording; }
    void SetToolbarLabel(const std::string& text) override { toolbarLabel = text; }
    const RecorderSettings& Settings() const override { return settings; }
    QWidget* CreateLibraryPage(QWidget* parent, int width, int height) override {
        // The parent widget owns the page, so this pointer must not be used once the panel is
        // gone. The requested size is just recorded, not applied to the widget.
        page = new QWidget(parent);
        pageSize = {width, height};
        return page;
    }
    std::optional<Rect> PickRegion() override {
        log.push_back("pick");
        return pick;
    }
    void RunSettingsDialog() override {
        log.push_back("settings");
        // Changes the length as a user would in the dialog, so a label reading 30 shows that the
        // panel read the settings after the dialog had closed, not before.
        settings.time = 30;
    }
    void HideShareDialog() override { log.push_back("hide share"); }
    void StopConversionsAndTiles() override { log.push_back("stop conversions"); }
    void CloseProgram() override { log.push_back("close program"); }
    bool ForegroundCoversDesktop() const override { return fullScreenForeground; }
};

// Members are destroyed in reverse order: the panel goes first, while the host it was given by
// reference still exists, and the harness goes last. Keep the panel declared after both.
class CapListTest : public ::testing::Test {
protected:
    void start() {
        panel = std::make_unique<CCapListDlg>(host, "Vorplex");
        panel->create();
        panel->ShowPanel();
        // Drops what creating and showing the panel logged, so that the exact log comparisons
        // below cover the test's own actions alone.
        host.log.clear();
    }

    WindowHarness harness;
    FakeHost host;
    std::unique_ptr<CCapListDlg> panel;
};

TEST_F(CapListTest, StandsAtTheRightWithItsButtonsTabAndTitle) {
    start();
    const Rect desktop = desktopRect();
    // With the desktop's right edge at 1920, the panel starts at 1670 and ends at 1900, 20 pixels
    // short of the edge.
    EXPECT_EQ(panel->geometry(), QRect(desktop.right - 250, 100, 230, 600));
    EXPECT_EQ(panel->text(), "Vorplex");
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);

    struct Expected {
        int id;
        QRect place;
        const char* hint;
    };
    // The numbers are spelt out instead of using the kCmd constants, so a renumbered control fails
    // here. The two region buttons end at 558, and the start button follows at 560 across nearly
    // the whole 230-pixel width.
    const Expected buttons[] = {
        {1006, {208, 2, 20, 20}, "退出"},
        {1008, {166, 2, 20, 20}, "设置"},
        {1072, {10, 528, 40, 30}, "选择屏幕录像区域"},
        {1073, {54, 528, 40, 30}, "选择整个屏幕"},
        {1068, {10, 560, 210, 30}, "开始录像，录制全屏游戏画面可通过快捷键"},
    };
    for (const Expected& b : buttons) {
        CNanoWnd& overlay = panel->button(b.id);
        EXPECT_EQ(overlay.geometry(), b.place) << b.id;
        EXPECT_TRUE(overlay.isVisible()) << b.id;
        EXPECT_EQ(overlay.bar.tooltip, b.hint) << b.id;
    }
    EXPECT_TRUE(panel->button(1006).bar.hasIcon);
    EXPECT_EQ(panel->button(1006).bar.text(), "");
    EXPECT_EQ(panel->button(1068).bar.textStyle.face, "微软雅黑");
    EXPECT_EQ(panel->button(1068).bar.text(), "录像(F9)"); // the default hotkey
    for (int hidden : {1, 2, 1014, 1067, 1069, 1083})
        EXPECT_FALSE(panel->control(hidden)->isVisible()) << hidden;

    // An assertion, not an expectation, because the lines below dereference the tab dialog; the
    // page count is asserted for the same reason.
    ASSERT_NE(panel->tabDialog(), nullptr);
    EXPECT_EQ(panel->tabDialog()->geometry(), QRect(0, 60, 230, 460));
    ASSERT_EQ(panel->tabDialog()->tab.pageCount(), 1);
    EXPECT_EQ(panel->tabDialog()->tab.page(0)->title, "我的作品");
    EXPECT_EQ(host.pageSize, QSize(210, 460));
    EXPECT_TRUE(host.page->isVisible());

    // The name in bold green on the dark header, the rest of the header dark.
    const QImage picture = WindowHarness::grab(panel.get());
    // One pixel of the exact colour is enough: glyph edges may be blended with the background, so
    // neither the position nor the number of pure green pixels is fixed. Both loops stop at the
    // first hit.
    bool green = false;
    for (int y = 0; y < 40 && !green; ++y)
        for (int x = 0; x < 160 && !green; ++x)
            green = WindowHarness::pixel(picture, x, y) == 0x83C02E;
    EXPECT_TRUE(green);
    EXPECT_EQ(WindowHarness::pixel(picture, 100, 50), 0x272727u);
}

TEST_F(CapListTest, StartButtonNamesTheHotkeyOrNone) {
    host.settings.hotkey = {.ctrl = 1, .key = kKeyF9};
    start();
    EXPECT_EQ(panel->button(1068).bar.text(), "录像(CTRL+F9)");
    // An empty hotkey drops the brackets as well as the key. The button does not have to notice
    // the changed settings by itself, hence the explicit update.
    host.settings.hotkey = {};
    panel->UpdateStartLabel();
    EXPECT_EQ(panel->button(1068).bar.text(), "录像");
}

TEST_F(CapListTest, ArmedAtStartTheWholeScreenFrameBlinksThenStaysHidden) {
    start();
    EXPECT_EQ(panel->armed, 1);
    EXPECT_EQ(host.frame, PrimaryScreenPixels());
    EXPECT_TRUE(host.frameVisible);
    std::vector<bool> seen;
    // The frame is up before the first tick, so the odd ticks 1, 3 and 5 hide it and 2 and 4 show
    // it again. Ticks 6 and 7 go past the end of the blink to prove that it does not come back.
    for (int tick = 0; tick < 7; ++tick) {
        harness.advance(CCapListDlg::kBlinkPeriodMs);
        seen.push_back(host.frameVisible);
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, false, false}));
    EXPECT_FALSE(panel->BlinkRunning());
}

TEST_F(CapListTest, RestingOnAButtonPreviewsTheFrameAndLeavingHidesItUnlessRecording) {
    start();
    // Lets the opening blink run out. Were the frame still up, the hover check below would pass
    // without the hover having done anything, so the assertion stops the test in that case.
    harness.advance(1200);
    ASSERT_FALSE(host.frameVisible);
    CStaticBar& startBar = panel->button(1068).bar;
    harness.move(&startBar, {100, 15});
    EXPECT_TRUE(host.frameVisible);
    harness.move(panel.get(), {100, 40});
    EXPECT_FALSE(host.frameVisible);

    host.frameVisible = true;
    host.recording = true;
    // Called directly because the pointer has already left the bar and another move would bring no
    // second leave. The same event that hid the frame above must now leave it alone, as a
    // recording is running.
    startBar.onPointerLeave();
    EXPECT_TRUE(host.frameVisible);
}

TEST_F(CapListTest, StartStopsTheBlinkShowsFrameAndToolbarAndStartsTheRecording) {
    start();
    // Placed by hand, as if a region had been chosen earlier. The first start must not log "move
    // frame"; the second, with a full-screen program in front, must move the frame to the whole
    // primary screen before recording starts.
    host.frame = Rect::fromSize(96, 96, 408, 308);
    panel->RunStartCommand();
    EXPECT_TRUE(host.frameVisible);
    EXPECT_TRUE(host.toolbarVisible);
    EXPECT_FALSE(panel->BlinkRunning());
    EXPECT_EQ(host.log, (std::vector<std::string>{"hide share", "start recording"}));
    EXPECT_EQ(host.frame, Rect::fromSize(96, 96, 408, 308)); // the chosen region stays

    host.log.clear();
    host.fullScreenForeground = true;
    panel->RunStartCommand();
    EXPECT_EQ(host.frame, PrimaryScreenPixels());
    EXPECT_EQ(host.log, (std::vector<std::string>{"hide share", "move frame", "start recording"}));
}

TEST_F(CapListTest, ThePickedRegionIsTheFramesInside) {
    start();
    host.pick = Rect{100, 100, 500, 400};
    // The pick is not finished when the command returns, so the test waits. The panel coming back
    // into view marks the end of the pick, which works because the command takes it off the screen
    // first.
    panel->onCommand(CCapListDlg::kCmdRegion);
    // The picker opens once the panel and the frame have left the screen.
    ASSERT_TRUE(testing::WaitForEvents([&] { return panel->isVisible(); }));
    // The pick is 400 by 300 at (100, 100). Taking 4 off the left and top and adding 4 at the
    // right and bottom gives 408 by 308 at (96, 96), so the border lies outside the recorded
    // region.
    EXPECT_EQ(host.frame, Rect::fromSize(96, 96, 408, 308));
    EXPECT_TRUE(host.frameVisible);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->BlinkRunning());

    // Cancelling leaves the frame where it was and shows the panel again.
    host.pick.reset();
    host.log.clear();
    panel->onCommand(CCapListDlg::kCmdRegion);
    ASSERT_TRUE(testing::WaitForEvents([&] { return panel->isVisible(); }));
    // No "move frame" may follow the pick: a cancelled pick must not even move the frame back to
    // the same place.
    EXPECT_EQ(host.log, std::vector<std::string>{"pick"});
    EXPECT_EQ(host.frame, Rect::fromSize(96, 96, 408, 308));
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(CapListTest, MinimiseHidesPanelFrameAndToolbar) {
    start();
    // Set by hand, since start() need not show the toolbar and hiding it would then prove nothing.
    host.toolbarVisible = true;
    panel->onCommand(CCapListDlg::kCmdMinimise);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(host.frameVisible);
    EXPECT_FALSE(host.toolbarVisible);
    panel->ShowPanel();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(CapListTest, CloseStopsTheConversionsBeforeItEndsTheProgram) {
    start();
    panel->onCommand(CCapListDlg::kCmdClose);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(host.frameVisible);
    // The order matters as well as the content. The fake's CloseProgram merely logs, so the panel
    // can still be examined afterwards.
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"hide share", "stop conversions", "close program"}));
}

TEST_F(CapListTest, SettingsRelabelTheToolbarWithTheNewLength) {
    start();
    panel->onCommand(CCapListDlg::kCmdSettings);
    EXPECT_EQ(host.log, std::vector<std::string>{"settings"});
    EXPECT_EQ(host.toolbarLabel, "录制动图(30秒)");
}

TEST_F(CapListTest, AClickOnAButtonRunsItsCommand) {
    start();
    harness.click(&panel->button(1007).bar, {10, 10});
    // Runs pending events so that a command which travels through the event queue has taken effect
    // before the check.
    WindowHarness::processEvents();
    EXPECT_FALSE(panel->isVisible());
}

// The panel's texts in each language, the panel made after the language is in place: the hints,
// the works tab, the start button with the longer hotkeys a user picks (it fits its button, and
// the tab's title is not cut), the key the desktop holds in its place, and the toolbar's label
// after the settings.
struct PanelTexts {
    Language language;
    // Also becomes part of the test's name, for which GoogleTest accepts only letters, digits and
    // underscores, and which must be unique in the suite.
    const char* name;
    // The table below fills these fields by position, and they all have the same type, so swapping
    // two here would compile and compare the wrong texts.
    const char *quitHint, *settingsHint, *regionHint, *wholeScreenHint, *startHint;
    const char *works, *start, *startWithoutHotkey, *startWithDesktopKey, *toolbarAfterSettings;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PanelTexts. Without it a failure would print the struct's raw bytes.
void PrintTo(const PanelTexts& texts, std::ostream* out) {
    *out << texts.name;
}

class CapListLanguageTest : public CapListTest, public ::testing::WithParamInterface<PanelTexts> {};

TEST_P(CapListLanguageTest, SpeaksTheProgramsLanguageAndItsTextsFit) {
    const PanelTexts& want = GetParam();
    // Must come before start() and stay in scope to the end, because the labels are built again
    // further down.
    const testing::ProgramLanguage language(want.language);
    ASSERT_GE(language.loaded(), 1);
    host.settings.hotkey = {.ctrl = 1, .shift = 1, .key = kKeyF9};
    start();
    const std::pair<int, const char*> hints[] = {
        {CCapListDlg::kCmdClose, want.quitHint},
        {CCapListDlg::kCmdSettings, want.settingsHint},
        {CCapListDlg::kCmdRegion, want.regionHint},
        {CCapListDlg::kCmdWholeScreen, want.wholeScreenHint},
        {CCapListDlg::kCmdStart, want.startHint},
    };
    for (const auto& [id, hint] : hints)
        EXPECT_EQ(panel->button(id).bar.tooltip, hint) << id;

    const CAnyTab& tabs = panel->tabDialog()->tab;
    EXPECT_EQ(tabs.page(0)->title, want.works);
    // A title within the limit comes back unchanged, so equality means that nothing was cut.
    EXPECT_EQ(tabstrip::cutTitle(want.works, tabstrip::titleLimit(tabs.tabWidth())), want.works);

    const CStaticBar& startBar = panel->button(CCapListDlg::kCmdStart).bar;
    EXPECT_EQ(startBar.text(), want.start);
    // Measured in the bar's own face, size and weight, as any other style would give another
    // width. The check below asks for 2 pixels to spare.
    const QRectF ink = MeasureText(startBar.text(), startBar.textStyle.face,
                                   startBar.textStyle.size, startBar.textStyle.bold);
    EXPECT_LE(ink.width() + 2, startBar.width()) << startBar.text();
    host.settings.hotkey = {};
    panel->UpdateStartLabel();
    EXPECT_EQ(startBar.text(), want.startWithoutHotkey);
    // The text passed in is shown although the settings hold no hotkey at this point.
    panel->UpdateStartLabel("CTRL+ALT+R");
    EXPECT_EQ(startBar.text(), want.startWithDesktopKey);

    panel->onCommand(CCapListDlg::kCmdSettings);
    EXPECT_EQ(host.toolbarLabel, want.toolbarAfterSettings);
}

// The expected texts depend on values set elsewhere: CTRL+SHIFT+F9 in the test body, and the 30
// seconds in the fake's settings dialog. A new language needs one more row here.
INSTANTIATE_TEST_SUITE_P(
    Languages, CapListLanguageTest,
    ::testing::Values(PanelTexts{Language::Chinese, "Chinese", "退出", "设置", "选择屏幕录像区域",
                                 "选择整个屏幕", "开始录像，录制全屏游戏画面可通过快捷键",
                                 "我的作品", "录像(CTRL+SHIFT+F9)", "录像", "录像(CTRL+ALT+R)",
                                 "录制动图(30秒)"},
                      PanelTexts{Language::English, "English", "Quit", "Settings",
                                 "Pick a region of the screen to record", "Choose the whole screen",
                                 "Start recording. To record a full-screen game, use the hotkey",
                                 "My works", "Record (CTRL+SHIFT+F9)", "Record",
                                 "Record (CTRL+ALT+R)", "Record GIF (30 s)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vp
