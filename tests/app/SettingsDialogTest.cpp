// The settings dialog and the hotkey picker on the offscreen platform, driven by clicks on their
// owner-drawn buttons, with the recorder's windows and the hotkey registration faked.
#include "app/ui/CKeyboardDlg.h"
#include "app/ui/CSignSlg.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "settings/SettingsTexts.h"
#include "tests/app/FakeSettingsHost.h"
#include "tests/support/WindowHarness.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vp {
namespace {

using testing::Combination;
using testing::FakeSettingsHost;
using testing::WindowHarness;

constexpr int32_t kKeyA = 65, kKeyS = 83;

int indexOfKey(const char* text) {
    const auto& keys = CKeyboardDlg::keys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (std::strcmp(keys[i].text, text) == 0)
            return static_cast<int>(i);
    return -1;
}

// Runs `steps` on the hotkey picker as soon as one is shown (from inside its modal run).
class PickerDriver {
public:
    explicit PickerDriver(std::function<void(CKeyboardDlg&)> steps) : m_steps(std::move(steps)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* picker = dynamic_cast<CKeyboardDlg*>(widget);
                if (picker != nullptr && picker->isVisible()) {
                    m_timer.stop();
                    ran = true;
                    m_steps(*picker);
                    return;
                }
            }
        });
        m_timer.start(0);
    }
    bool ran = false;

private:
    std::function<void(CKeyboardDlg&)> m_steps;
    QTimer m_timer;
};

class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest() { host.registerHotkey(0, 0, 0, kKeyF9); } // as the toolbar does at start

    std::unique_ptr<CSignSlg> openSettings() {
        auto dialog = std::make_unique<CSignSlg>(host);
        dialog->create();
        EXPECT_TRUE(WindowHarness::showAndExpose(dialog.get()));
        return dialog;
    }
    void click(CNanoWnd* overlay) {
        ASSERT_NE(overlay, nullptr);
        harness.click(&overlay->bar, QPoint(4, 4));
    }
    void clickKey(CKeyboardDlg& picker, int index) {
        harness.click(&picker.keyButton(index).bar, QPoint(4, 4));
    }
    void clickKey(CKeyboardDlg& picker, const char* text) { clickKey(picker, indexOfKey(text)); }
    // Opens the picker from the settings dialog's hotkey button, clicks the keys and closes it.
    void pick(CSignSlg& dialog, std::vector<const char*> keys, int closeIndex,
              int hotkeyButton = CSignSlg::kHotkeyButton) {
        PickerDriver driver([&](CKeyboardDlg& picker) {
            for (const char* key : keys)
                clickKey(picker, key);
            clickKey(picker, closeIndex);
        });
        click(dialog.button(hotkeyButton));
        EXPECT_TRUE(driver.ran);
    }
    std::string hotkeyButtonText(CSignSlg& dialog) {
        return dialog.button(CSignSlg::kHotkeyButton)->bar.text();
    }

    WindowHarness harness;
    FakeSettingsHost host;
};

TEST_F(SettingsDialogTest, OpensOnTheLiveValuesCentredOnTheDesktop) {
    host.settings.fps = 5;
    host.settings.time = 60;
    host.settings.fileMega = 2;
    host.settings.dither = true;
    host.settings.sign = "我的 水印";
    auto dialog = openSettings();
    for (int id : {1035, 1075, 1092, CSignSlg::kDitherButton, CSignSlg::kQqButton})
        EXPECT_TRUE(dialog->button(id)->selected()) << id;
    for (int id : {1031, 1042, 1064, 1091, 1093, CSignSlg::kApplyButton})
        EXPECT_FALSE(dialog->button(id)->selected()) << id;
    EXPECT_EQ(dialog->controlText(CSignSlg::kSignEdit), "我的 水印");
    EXPECT_EQ(hotkeyButtonText(*dialog), "F9");
    EXPECT_EQ(dialog->button(1092)->bar.tooltip, "百度贴吧、新浪微博适合使用不超过2M的动图文件");
    EXPECT_EQ(dialog->button(CSignSlg::kDitherButton)->bar.tooltip,
              "使用色彩抖动的动图看上去颜色更丰富，更适合录制来自视频的内容，但是生成速度比较慢"
              "并且文件体积会稍大");
    // The 480 choice of the frame-size row is the default; its unused buttons stay hidden.
    EXPECT_TRUE(dialog->button(1079)->selected());
    EXPECT_EQ(dialog->button(1087), nullptr);
    const Rect desktop = desktopRect();
    EXPECT_EQ(dialog->x() + dialog->width() / 2, desktop.left + desktop.width() / 2);
    EXPECT_EQ(dialog->y() + dialog->height() / 2, desktop.top + desktop.height() / 2);
}

// The pause hotkey, the countdown, the pointer and the notice sit in rows below every row the
// dialog had before, open on the live values, and are applied and written like the rest; the
// pause picker registers on its own id, refuses the start/stop hotkey's key, saying it is the
// program's own, and a cancel puts the opening pause hotkey back. The dialog's buttons close it
// under every row.
TEST_F(SettingsDialogTest, TheAddedRowsShowAndApplyThePauseHotkeyAndTheMoreChoices) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host.settingsFile = folder.filePath("Vorplex.ini").toStdString();
    host.registerPauseHotkey(0, 0, 1, kKeyF9);
    auto dialog = openSettings();
    const std::set<int> added{1100,
                              CSignSlg::kPauseHotkeyButton,
                              1102,
                              1103,
                              1104,
                              1105,
                              1106,
                              CSignSlg::kCursorButton,
                              1108,
                              CSignSlg::kNotifyButton,
                              1110,
                              CSignSlg::kBestButton,
                              CSignSlg::kLanguageLabel,
                              CSignSlg::kLanguageIds[0],
                              CSignSlg::kLanguageIds[1],
                              CSignSlg::kLanguageIds[2],
                              CSignSlg::kLanguageNote};
    const std::set<int> closing{CSignSlg::kConfirmButton, kIdCancel, CSignSlg::kApplyButton};
    int lowestOlder = 0, lowestRow = 0;
    for (const ControlTemplate& row : dialog->dialogTemplate().controls) {
        if (closing.count(row.id) != 0)
            continue;
        const QWidget* shown = dialog->control(row.id);
        ASSERT_NE(shown, nullptr) << row.id;
        if (added.count(row.id) == 0 && row.id != CSignSlg::kOtherSizeButton)
            lowestOlder = std::max(lowestOlder, shown->geometry().bottom());
        lowestRow = std::max(lowestRow, shown->geometry().bottom());
    }
    EXPECT_EQ(lowestOlder, 323); // the QQ row, the last of the dialog's first rows
    for (int id : added) {
        EXPECT_GT(dialog->control(id)->y(), lowestOlder) << id;
        EXPECT_LE(dialog->control(id)->geometry().bottom(), dialog->height()) << id;
    }
    for (int id : closing) {
        const QWidget* shown = dialog->control(id);
        EXPECT_GT(shown->y(), lowestRow) << id;
        EXPECT_LE(shown->geometry().bottom(), dialog->height()) << id;
    }
    EXPECT_EQ(dialog->button(CSignSlg::kPauseHotkeyButton)->bar.text(), "SHIFT+F9");
    EXPECT_TRUE(dialog->button(1103)->selected()); // no countdown
    EXPECT_FALSE(dialog->button(CSignSlg::kCursorButton)->selected());
    EXPECT_TRUE(dialog->button(CSignSlg::kNotifyButton)->selected());
    EXPECT_FALSE(dialog->button(CSignSlg::kBestButton)->selected());

    click(dialog->button(1105)); // 5 seconds
    click(dialog->button(CSignSlg::kCursorButton));
    click(dialog->button(CSignSlg::kNotifyButton));
    click(dialog->button(CSignSlg::kBestButton));
    EXPECT_TRUE(dialog->button(CSignSlg::kBestButton)->selected());
    EXPECT_TRUE(dialog->button(1105)->selected());
    EXPECT_FALSE(dialog->button(1103)->selected());
    EXPECT_TRUE(dialog->button(CSignSlg::kApplyButton)->selected());
    // F9 alone is the start/stop hotkey: refused as the program's own, nothing accepted.
    std::string refusal;
    PickerDriver ownKey([&](CKeyboardDlg& picker) {
        clickKey(picker, "Shift");
        refusal = picker.statusLabel().bar.text();
        clickKey(picker, CKeyboardDlg::kConfirmIndex);
    });
    click(dialog->button(CSignSlg::kPauseHotkeyButton));
    ASSERT_TRUE(ownKey.ran);
    EXPECT_EQ(refusal, "F9 已是本程序的 录像/停止 快捷键,换一个吧");
    EXPECT_FALSE(dialog->pauseHotkeyChanged());
    pick(*dialog, {"Ctrl", "P"}, CKeyboardDlg::kConfirmIndex, CSignSlg::kPauseHotkeyButton);
    EXPECT_TRUE(dialog->pauseHotkeyChanged());
    EXPECT_EQ(dialog->button(CSignSlg::kPauseHotkeyButton)->bar.text(), "CTRL+SHIFT+P");
    // The picker put the opening registrations back: both hotkeys as before.
    EXPECT_EQ(host.pauseHeld, (Combination{.shift = 1, .key = kKeyF9}));
    EXPECT_EQ(host.held, (Combination{.key = kKeyF9}));

    click(dialog->button(CSignSlg::kApplyButton));
    EXPECT_EQ(host.pauseHeld, (Combination{.ctrl = 1, .shift = 1, .key = 'P'}));
    EXPECT_EQ(host.held, (Combination{.key = kKeyF9}));
    RecorderSettings onDisk = ZeroedSettings();
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(HotkeyText(onDisk.pauseHotkey), "CTRL+SHIFT+P");
    EXPECT_EQ(onDisk.more.countdown, 5);
    EXPECT_TRUE(onDisk.more.cursor);
    EXPECT_FALSE(onDisk.more.notify);
    EXPECT_TRUE(onDisk.more.best);

    // Picked, then cancelled: the applied pause hotkey stays registered.
    pick(*dialog, {"Alt"}, CKeyboardDlg::kConfirmIndex, CSignSlg::kPauseHotkeyButton);
    EXPECT_EQ(dialog->button(CSignSlg::kPauseHotkeyButton)->bar.text(), "CTRL+SHIFT+ALT+P");
    click(dialog->button(kIdCancel));
    EXPECT_EQ(host.pauseHeld, (Combination{.ctrl = 1, .shift = 1, .key = 'P'}));
    EXPECT_EQ(HotkeyText(host.settings.pauseHotkey), "CTRL+SHIFT+P");

    // The start/stop picker refuses the pause hotkey's key in the same way.
    dialog = openSettings();
    EXPECT_EQ(dialog->button(1105)->selected(), true);
    PickerDriver pauseKey([&](CKeyboardDlg& picker) {
        for (const char* key : {"Ctrl", "Shift", "P"})
            clickKey(picker, key);
        refusal = picker.statusLabel().bar.text();
        clickKey(picker, CKeyboardDlg::kConfirmIndex);
    });
    click(dialog->button(CSignSlg::kHotkeyButton));
    ASSERT_TRUE(pauseKey.ran);
    EXPECT_EQ(refusal, "CTRL+SHIFT+P 已是本程序的 暂停/继续 快捷键,换一个吧");
    EXPECT_FALSE(dialog->hotkeyChanged());
}

TEST_F(SettingsDialogTest, TheHotkeyButtonShowsTheThreeStates) {
    struct Case {
        HotkeySpec hotkey;
        const char* text;
    };
    for (const Case& c :
         {Case{HotkeySpec{}, "还没有设置快捷键"},
          Case{HotkeySpec{.failed = 1, .ctrl = 1, .key = kKeyF9},
               "CTRL+F9 被其他程序占用,换一个吧"},
          Case{HotkeySpec{.registered = 1, .alt = 1, .shift = 1, .key = kKeyA}, "SHIFT+ALT+A"}}) {
        host.settings.hotkey = c.hotkey;
        auto dialog = openSettings();
        EXPECT_EQ(hotkeyButtonText(*dialog), c.text);
    }
}

TEST_F(SettingsDialogTest, ChoosingTheChosenValueLeavesApplyUnhighlighted) {
    auto dialog = openSettings(); // fps 8, 6 seconds, 1M
    for (int id : {1038, 1065, 1091}) {
        click(dialog->button(id));
        EXPECT_FALSE(dialog->dirty()) << id;
        EXPECT_FALSE(dialog->button(CSignSlg::kApplyButton)->selected()) << id;
        EXPECT_TRUE(dialog->button(id)->selected()) << id;
    }
    click(dialog->button(1040)); // 10 frames per second
    EXPECT_TRUE(dialog->dirty());
    EXPECT_TRUE(dialog->button(CSignSlg::kApplyButton)->selected());
    EXPECT_TRUE(dialog->button(1040)->selected());
    EXPECT_FALSE(dialog->button(1038)->selected());
    EXPECT_EQ(dialog->chosenFps(), 10);
    EXPECT_EQ(host.settings.fps, 8); // nothing applied yet
}

TEST_F(SettingsDialogTest, ASelectedButtonKeepsItsHighlightWhenThePointerLeaves) {
    auto dialog = openSettings();
    CSelectButton* chosen = dialog->button(1038);
    CSelectButton* other = dialog->button(1039);
    for (CSelectButton* button : {chosen, other}) {
        harness.move(&button->bar, QPoint(4, 4));
        EXPECT_EQ(button->bar.frameIndex, 1);
        harness.leave();
    }
    EXPECT_EQ(chosen->bar.frameIndex, 1);
    EXPECT_EQ(other->bar.frameIndex, 0);
}

TEST_F(SettingsDialogTest, ApplyWritesAtOnceAndCancelKeepsWhatWasApplied) {
    auto dialog = openSettings();
    click(dialog->button(1070)); // 30 seconds
    click(dialog->button(CSignSlg::kApplyButton));
    EXPECT_EQ(host.settings.time, 30);
    EXPECT_EQ(host.idleLabels, std::vector<std::string>{"录制动图(30)秒"});
    EXPECT_FALSE(dialog->dirty());
    EXPECT_FALSE(dialog->button(CSignSlg::kApplyButton)->selected());

    click(dialog->button(CSignSlg::kApplyButton)); // the length did not change: label untouched
    EXPECT_EQ(host.idleLabels.size(), 1u);

    click(dialog->button(1031)); // 1 frame per second, never applied
    click(dialog->button(CSignSlg::kDitherButton));
    click(dialog->button(kIdCancel));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(host.settings.time, 30);
    EXPECT_EQ(host.settings.fps, 8);
    EXPECT_FALSE(host.settings.dither);
    EXPECT_TRUE(host.startLabels.empty());
}

// A crash after 应用 or 确定 keeps what was applied: the file is written at once, not at exit.
TEST_F(SettingsDialogTest, ApplyAndConfirmWriteTheSettingsFileAtOnce) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host.settingsFile = folder.filePath("Vorplex.ini").toStdString();
    auto dialog = openSettings();
    click(dialog->button(1042)); // 12 frames per second
    EXPECT_EQ(host.saves, 0);    // chosen, not applied: nothing written
    click(dialog->button(CSignSlg::kApplyButton));
    RecorderSettings onDisk;
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(onDisk.fps, 12);

    click(dialog->button(1093)); // 3M
    click(dialog->button(CSignSlg::kConfirmButton));
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(onDisk.fps, 12);
    EXPECT_EQ(onDisk.fileMega, 3);

    dialog = openSettings();
    click(dialog->button(1031)); // 1 frame per second, then cancelled: the file keeps 12
    click(dialog->button(kIdCancel));
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(onDisk.fps, 12);
}

// Answers the next "其他…" question with `megabytes`, or cancels it (0).
class SizeQuestionDriver {
public:
    explicit SizeQuestionDriver(int megabytes) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, megabytes] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* ask = qobject_cast<QInputDialog*>(widget);
                if (ask == nullptr || !ask->isVisible())
                    continue;
                m_timer.stop();
                asked = true;
                low = ask->intMinimum();
                high = ask->intMaximum();
                opening = ask->intValue();
                if (megabytes == 0) {
                    ask->reject();
                } else {
                    ask->setIntValue(megabytes);
                    ask->accept();
                }
                return;
            }
        });
        m_timer.start(0);
    }
    bool asked = false;
    int low = 0, high = 0, opening = 0;

private:
    QTimer m_timer;
};

// "其他…" asks for a whole number of megabytes from 1 to 100; a target beyond the three is shown on
// that button, written as "mega" with "fileMega" at the nearest of its own for an older reader,
// and read back when the dialog opens again. QQ表情 is on while a QQ chat takes the GIF and goes
// back to 3M when clicked.
TEST_F(SettingsDialogTest, OtherSizeTakesUpToAHundredMegabytesAndQqGoesBackToThree) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host.settingsFile = folder.filePath("Vorplex.ini").toStdString();
    auto dialog = openSettings();
    CSelectButton* other = dialog->button(CSignSlg::kOtherSizeButton);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->bar.text(), "其他…");
    EXPECT_FALSE(other->selected());
    EXPECT_TRUE(dialog->button(CSignSlg::kQqButton)->selected());

    SizeQuestionDriver cancelled(0);
    click(other);
    ASSERT_TRUE(cancelled.asked);
    EXPECT_EQ(cancelled.low, 1);
    EXPECT_EQ(cancelled.high, 100);
    EXPECT_EQ(cancelled.opening, 1);
    EXPECT_FALSE(dialog->dirty());

    SizeQuestionDriver ten(10);
    click(other);
    ASSERT_TRUE(ten.asked);
    EXPECT_EQ(dialog->chosenMegabytes(), 10);
    EXPECT_EQ(other->bar.text(), "10M");
    EXPECT_TRUE(other->selected());
    EXPECT_FALSE(dialog->button(1091)->selected());
    EXPECT_FALSE(dialog->button(CSignSlg::kQqButton)->selected());
    EXPECT_TRUE(dialog->dirty());
    click(dialog->button(CSignSlg::kConfirmButton));
    EXPECT_EQ(TargetMegabytes(host.settings), 10);
    const std::string text = SettingsFileText(host.settings);
    EXPECT_NE(text.find("fileMega=3\n"), std::string::npos);
    EXPECT_NE(text.find("mega=10\n"), std::string::npos);
    RecorderSettings onDisk = ZeroedSettings();
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(TargetMegabytes(onDisk), 10);

    host.settings = onDisk;
    dialog = openSettings();
    EXPECT_EQ(dialog->chosenMegabytes(), 10);
    EXPECT_TRUE(dialog->button(CSignSlg::kOtherSizeButton)->selected());
    EXPECT_EQ(dialog->button(CSignSlg::kOtherSizeButton)->bar.text(), "10M");
    click(dialog->button(CSignSlg::kQqButton));
    EXPECT_EQ(dialog->chosenMegabytes(), 3);
    EXPECT_TRUE(dialog->button(1093)->selected());
    EXPECT_TRUE(dialog->button(CSignSlg::kQqButton)->selected());
    EXPECT_EQ(dialog->button(CSignSlg::kOtherSizeButton)->bar.text(), "其他…");
    // An answer of 2 is the 2M button's choice.
    SizeQuestionDriver two(2);
    click(dialog->button(CSignSlg::kOtherSizeButton));
    EXPECT_TRUE(dialog->button(1092)->selected());
    EXPECT_FALSE(dialog->button(CSignSlg::kOtherSizeButton)->selected());
    click(dialog->button(CSignSlg::kApplyButton));
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(onDisk.fileMega, 2);
    EXPECT_EQ(onDisk.more.mega, 0);
}

// The language row opens on the stored choice, says when a change takes effect, and applying
// writes it while leaving the size target beyond the three alone.
TEST_F(SettingsDialogTest, TheLanguageRowWritesTheChoiceForTheNextStart) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host.settingsFile = folder.filePath("Vorplex.ini").toStdString();
    SetTargetMegabytes(host.settings, 25);
    auto dialog = openSettings();
    EXPECT_TRUE(dialog->button(CSignSlg::kLanguageIds[0])->selected()); // 自动
    EXPECT_EQ(dialog->button(CSignSlg::kLanguageIds[2])->bar.text(), "English");
    EXPECT_EQ(dialog->controlText(CSignSlg::kLanguageNote), "重新启动后生效");
    click(dialog->button(CSignSlg::kLanguageIds[0]));
    EXPECT_FALSE(dialog->dirty());
    click(dialog->button(CSignSlg::kLanguageIds[2]));
    EXPECT_TRUE(dialog->dirty());
    EXPECT_FALSE(dialog->button(CSignSlg::kLanguageIds[0])->selected());
    click(dialog->button(CSignSlg::kApplyButton));
    RecorderSettings onDisk = ZeroedSettings();
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(onDisk.more.language, "en");
    EXPECT_EQ(TargetMegabytes(onDisk), 25);

    host.settings.more.language = "zh";
    dialog = openSettings();
    EXPECT_TRUE(dialog->button(CSignSlg::kLanguageIds[1])->selected());
    EXPECT_FALSE(dialog->button(CSignSlg::kLanguageIds[2])->selected());
}

// The frame-size row is shown under the file-size row, opens on the live limits, and writes the
// chosen pair on apply ("自动" as 1920 x 1080); limits that no button stands for stay as they are
// until a button is chosen.
TEST_F(SettingsDialogTest, TheFrameSizeRowShowsAndAppliesTheLimits) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    host.settingsFile = folder.filePath("Vorplex.ini").toStdString();
    auto dialog = openSettings();
    bool labelShown = false; // the row's name, drawn by the overlay laid over control 1071
    // The overlay has no meta-object of its own: Qt's lookup by type would hand back the
    // template's labels too, so each child is asked what it is.
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        const auto* overlay = dynamic_cast<const CNanoWnd*>(child);
        labelShown = labelShown || (overlay != nullptr && overlay->controlId == 1071 &&
                                    overlay->isVisible() && overlay->bar.text() == "动图尺寸");
    }
    EXPECT_TRUE(labelShown);
    const char* texts[] = {"320", "480", "640", "800", "自动"};
    for (size_t i = 0; i < CSignSlg::kFrameSizeIds.size(); ++i) {
        CSelectButton* button = dialog->button(CSignSlg::kFrameSizeIds[i]);
        ASSERT_NE(button, nullptr) << texts[i];
        EXPECT_TRUE(button->isVisible()) << texts[i];
        EXPECT_EQ(button->bar.text(), texts[i]);
        EXPECT_FALSE(button->bar.tooltip.empty()) << texts[i];
        EXPECT_EQ(button->geometry().top(), dialog->button(1091)->geometry().top() + 36);
    }

    click(dialog->button(1086)); // 自动
    EXPECT_TRUE(dialog->dirty());
    EXPECT_TRUE(dialog->button(1086)->selected());
    EXPECT_FALSE(dialog->button(1079)->selected());
    EXPECT_EQ(host.settings.widthMax, 480); // chosen, not applied
    click(dialog->button(CSignSlg::kApplyButton));
    EXPECT_EQ(host.settings.widthMax, 1920);
    EXPECT_EQ(host.settings.heightMax, 1080);
    RecorderSettings onDisk;
    ASSERT_TRUE(LoadSettings(host.settingsFile, onDisk));
    EXPECT_EQ(onDisk.widthMax, 1920);
    EXPECT_EQ(onDisk.heightMax, 1080);

    click(dialog->button(1080)); // 640
    click(dialog->button(CSignSlg::kConfirmButton));
    EXPECT_EQ(host.settings.widthMax, 640);
    EXPECT_EQ(host.settings.heightMax, 426);

    host.settings.widthMax = 1920; // opened on "自动"
    host.settings.heightMax = 1080;
    dialog = openSettings();
    EXPECT_TRUE(dialog->button(1086)->selected());
    EXPECT_FALSE(dialog->button(1080)->selected());

    host.settings.widthMax = 500; // limits edited by hand: no button, and kept on apply
    host.settings.heightMax = 400;
    dialog = openSettings();
    for (int id : CSignSlg::kFrameSizeIds)
        EXPECT_FALSE(dialog->button(id)->selected()) << id;
    click(dialog->button(1042));
    click(dialog->button(CSignSlg::kConfirmButton));
    EXPECT_EQ(host.settings.widthMax, 500);
    EXPECT_EQ(host.settings.heightMax, 400);
}

TEST_F(SettingsDialogTest, ConfirmAppliesEveryChoiceAnEmptyWatermarkIncluded) {
    for (bool enterInTheEdit : {false, true}) {
        host.settings = RecorderSettings{};
        auto dialog = openSettings();
        click(dialog->button(1042)); // 12 frames per second
        click(dialog->button(1093)); // 3M
        click(dialog->button(CSignSlg::kDitherButton));
        EXPECT_TRUE(dialog->button(CSignSlg::kDitherButton)->selected());
        auto* edit = qobject_cast<QLineEdit*>(dialog->control(CSignSlg::kSignEdit));
        ASSERT_NE(edit, nullptr);
        click(dialog->button(CSignSlg::kApplyButton));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete); // typed by the user: the change marks the dialog
        EXPECT_TRUE(dialog->dirty());
        EXPECT_TRUE(dialog->button(CSignSlg::kApplyButton)->selected());
        if (enterInTheEdit) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            click(dialog->button(CSignSlg::kConfirmButton));
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(host.settings.fps, 12);
        EXPECT_EQ(host.settings.fileMega, 3);
        EXPECT_TRUE(host.settings.dither);
        EXPECT_EQ(host.settings.sign, "");
        EXPECT_EQ(host.settings.time, 6);
        EXPECT_TRUE(host.idleLabels.empty());
    }
}

TEST_F(SettingsDialogTest, APickedHotkeyThenCancelLeavesTheOpeningHotkeyRegistered) {
    for (bool closeBox : {false, true}) {
        auto dialog = openSettings();
        pick(*dialog, {"Ctrl", "A"}, CKeyboardDlg::kConfirmIndex);
        EXPECT_TRUE(dialog->isVisible()); // shown again after the picker
        EXPECT_EQ(hotkeyButtonText(*dialog), "CTRL+A");
        EXPECT_TRUE(dialog->hotkeyChanged());
        EXPECT_TRUE(dialog->button(CSignSlg::kApplyButton)->selected());
        // The picker put the opening hotkey back; only apply registers the new one.
        EXPECT_EQ(host.held, (Combination{.key = kKeyF9}));

        if (closeBox) {
            dialog->close(); // as the window manager's close box does
        } else {
            click(dialog->button(kIdCancel));
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->hotkeyChanged());
        EXPECT_EQ(host.held, (Combination{.key = kKeyF9}));
        EXPECT_EQ(HotkeyText(host.settings.hotkey), "F9");
        EXPECT_TRUE(host.startLabels.empty());
    }
}

TEST_F(SettingsDialogTest, QuittingWhileThePickerIsOpenPutsTheOpeningHotkeyBack) {
    auto dialog = openSettings();
    PickerDriver driver([&](CKeyboardDlg& picker) {
        clickKey(picker, "Ctrl");
        clickKey(picker, "A");
        EXPECT_EQ(host.held, (Combination{.ctrl = 1, .key = kKeyA}));
        QCoreApplication::exit(0); // the program quits: every event loop ends
    });
    // Inside the application's loop, as in the program; it ends with the quit.
    QTimer::singleShot(0, [&] { click(dialog->button(CSignSlg::kHotkeyButton)); });
    QApplication::exec();
    EXPECT_TRUE(driver.ran);
    // What the settings file gets on the way out is the hotkey that was in force.
    EXPECT_EQ(host.held, (Combination{.key = kKeyF9}));
    EXPECT_EQ(HotkeyText(host.settings.hotkey), "F9");
    EXPECT_EQ(host.settings.hotkey.registered, 1);
    EXPECT_FALSE(dialog->hotkeyChanged());
}

TEST_F(SettingsDialogTest, ApplyRegistersTheAcceptedHotkeyAndCancelThenKeepsIt) {
    auto dialog = openSettings();
    pick(*dialog, {"Ctrl", "A"}, CKeyboardDlg::kConfirmIndex);
    click(dialog->button(CSignSlg::kApplyButton));
    EXPECT_EQ(host.held, (Combination{.ctrl = 1, .key = kKeyA}));
    EXPECT_EQ(host.settings.hotkey.registered, 1);
    EXPECT_EQ(host.startLabels, std::vector<std::string>{"录像(CTRL+A)"});
    EXPECT_FALSE(dialog->hotkeyChanged());

    // Another pick, not applied: cancel goes back to the hotkey applied last.
    pick(*dialog, {"Shift"}, CKeyboardDlg::kConfirmIndex); // CTRL+SHIFT+A
    EXPECT_EQ(hotkeyButtonText(*dialog), "CTRL+SHIFT+A");
    click(dialog->button(kIdCancel));
    EXPECT_EQ(host.held, (Combination{.ctrl = 1, .key = kKeyA}));
    EXPECT_EQ(HotkeyText(host.settings.hotkey), "CTRL+A");
}

TEST_F(SettingsDialogTest, WhereTheDesktopGrantsTheHotkeyItsButtonSaysWhatTheDesktopSays) {
    host.desktopText = "Ctrl+Shift+F9";
    auto dialog = openSettings();
    EXPECT_EQ(hotkeyButtonText(*dialog), "Ctrl+Shift+F9");

    // The user changes the key in the desktop's settings while the dialog is open.
    host.desktopText = "Alt+F7";
    ASSERT_TRUE(host.onDesktopShortcutChanged);
    host.onDesktopShortcutChanged();
    EXPECT_EQ(hotkeyButtonText(*dialog), "Alt+F7");

    // A picked hotkey shows until it is applied; applying asks the desktop again, once, and the
    // button keeps the desktop's words until the desktop answers with new ones.
    pick(*dialog, {"Ctrl", "A"}, CKeyboardDlg::kConfirmIndex);
    EXPECT_EQ(hotkeyButtonText(*dialog), "CTRL+A");
    host.onDesktopShortcutChanged();
    EXPECT_EQ(hotkeyButtonText(*dialog), "CTRL+A");
    EXPECT_TRUE(host.applied.empty()); // the picker's tries never reach the desktop
    click(dialog->button(CSignSlg::kApplyButton));
    EXPECT_EQ(host.applied, std::vector<std::string>{"CTRL+A"});
    EXPECT_EQ(hotkeyButtonText(*dialog), "Alt+F7");
    host.desktopText = "Ctrl+A";
    host.onDesktopShortcutChanged();
    EXPECT_EQ(hotkeyButtonText(*dialog), "Ctrl+A");

    // The desktop withdrew it (a refused binding): the program's own hotkey shows again.
    host.desktopText.clear();
    host.onDesktopShortcutChanged();
    EXPECT_EQ(hotkeyButtonText(*dialog), "CTRL+A");

    // It answered a new binding without a key: the own hotkey, and where it works.
    host.noDesktopKey = true;
    host.onDesktopShortcutChanged();
    EXPECT_EQ(hotkeyButtonText(*dialog), "CTRL+A（桌面未绑定，仅在本程序窗口内有效）");
    dialog.reset();
    EXPECT_FALSE(host.onDesktopShortcutChanged); // no call into a closed dialog
}

TEST_F(SettingsDialogTest, APickerClosedWithoutAUsableHotkeyChangesNothing) {
    host.taken.insert({.ctrl = 1, .key = kKeyA});
    auto dialog = openSettings();
    pick(*dialog, {"Ctrl", "A"}, CKeyboardDlg::kConfirmIndex); // taken: cannot be confirmed
    pick(*dialog, {"S"}, CKeyboardDlg::kConfirmIndex);         // types: refused
    pick(*dialog, {"Alt", "S"}, CKeyboardDlg::kCancelIndex);   // free, but cancelled
    EXPECT_FALSE(dialog->hotkeyChanged());
    EXPECT_FALSE(dialog->dirty());
    EXPECT_EQ(hotkeyButtonText(*dialog), "F9");
    EXPECT_EQ(host.held, (Combination{.key = kKeyF9}));
}

// ---- the picker on its own -------------------------------------------------------------------

class PickerTest : public SettingsDialogTest {
protected:
    std::unique_ptr<CKeyboardDlg> openPicker(const HotkeySpec& current) {
        auto picker = std::make_unique<CKeyboardDlg>(current, host);
        picker->create();
        EXPECT_TRUE(WindowHarness::showAndExpose(picker.get()));
        return picker;
    }
    std::string status(CKeyboardDlg& picker) {
        return picker.statusLabel().isVisible() ? picker.statusLabel().bar.text() : "(hidden)";
    }
    QRgb face(CKeyboardDlg& picker, int index) {
        harness.leave();
        return WindowHarness::pixel(WindowHarness::grab(&picker.keyButton(index).bar), 5, 5);
    }
};

TEST_F(PickerTest, TheKeyboardCarriesEveryUsableKeyOnceAndDisablesTheBlanks) {
    auto picker = openPicker(host.settings.hotkey);
    std::set<int32_t> codes;
    int disabled = 0;
    for (int i = 0; i < CKeyboardDlg::kButtonCount; ++i) {
        const CKeyboardDlg::Key& key = CKeyboardDlg::keys()[static_cast<size_t>(i)];
        const CStaticBar& bar = picker->keyButton(i).bar;
        EXPECT_EQ(bar.text(), key.text) << i;
        EXPECT_EQ(bar.enabled, key.text[0] != '\0') << i;
        disabled += !bar.enabled;
        if (key.code != 0) {
            EXPECT_TRUE(codes.insert(key.code).second) << "twice: " << key.text;
        }
    }
    EXPECT_EQ(disabled, 9);
    EXPECT_EQ(codes.size(), KeyNameTable().size());
    struct Case {
        int index, controlId;
        std::string name; // the key's name in the settings file
    };
    for (const Case& c : {Case{1, 1007, "F1"}, Case{13, 1019, "`"}, Case{23, 1029, "0"},
                          Case{25, 1031, "+"}, Case{37, 1043, "P"}, Case{40, 1059, "\\"},
                          Case{51, 1057, ":"}, Case{55, 1062, "Z"}, Case{64, 1071, "/"}}) {
        const CKeyboardDlg::Key& key = CKeyboardDlg::keys()[static_cast<size_t>(c.index)];
        EXPECT_EQ(key.controlId, c.controlId) << c.index;
        EXPECT_EQ(KeyNameOf(key.code), c.name) << c.index;
    }
    // Rows read like a keyboard: F1 above 1 above Q above A above Z, Shift left of Z.
    auto top = [&](const char* text) { return picker->keyButton(indexOfKey(text)).y(); };
    EXPECT_LT(top("F1"), top("1"));
    EXPECT_LT(top("1"), top("Q"));
    EXPECT_LT(top("Q"), top("A"));
    EXPECT_LT(top("A"), top("Z"));
    EXPECT_LT(top("Z"), top("Ctrl"));
    EXPECT_LT(picker->keyButton(CKeyboardDlg::kShiftIndex).x(), picker->keyButton(55).x());
}

TEST_F(PickerTest, EachClickRegistersAtOnceAndTheStatusSaysWhatCameOfIt) {
    host.taken.insert({.ctrl = 1, .key = kKeyS});
    auto picker = openPicker(host.settings.hotkey); // F9, registered
    EXPECT_EQ(status(*picker), "(hidden)");
    EXPECT_EQ(face(*picker, indexOfKey("F9")), CKeyboardDlg::kSelectedColour);
    EXPECT_EQ(face(*picker, indexOfKey("F8")), CKeyboardDlg::kKeyColour);

    struct Step {
        const char* key;
        const char* status;
        bool accepted;
        std::optional<Combination> held;
    };
    const Step steps[] = {
        {"F9", "快捷键不能为空", false, Combination{.key = kKeyF9}}, // nothing set: nothing tried
        {"Ctrl", "CTRL 被其他程序占用,换一个吧", false, Combination{.key = kKeyF9}},
        {"A", "CTRL+A  可用", true, Combination{.ctrl = 1, .key = kKeyA}},
        {"S", "CTRL+S 被其他程序占用,换一个吧", false, std::nullopt},
        {"S", "CTRL 被其他程序占用,换一个吧", false, std::nullopt}, // the key again: unselected
        {"Alt", "CTRL+ALT 被其他程序占用,换一个吧", false, std::nullopt},
        {"Shift", "CTRL+SHIFT+ALT 被其他程序占用,换一个吧", false, std::nullopt},
        {"M", "CTRL+SHIFT+ALT+M  可用", true,
         Combination{.ctrl = 1, .alt = 1, .shift = 1, .key = 77}},
    };
    for (const Step& step : steps) {
        clickKey(*picker, step.key);
        EXPECT_EQ(status(*picker), step.status) << step.key;
        EXPECT_EQ(picker->accepted, step.accepted) << step.key;
        EXPECT_EQ(host.held, step.held) << step.key;
        EXPECT_EQ(face(*picker, CKeyboardDlg::kConfirmIndex) == CKeyboardDlg::kSelectedColour,
                  step.accepted)
            << step.key;
    }
    for (const char* key : {"Ctrl", "Shift", "Alt", "M"})
        EXPECT_EQ(face(*picker, indexOfKey(key)), CKeyboardDlg::kSelectedColour) << key;
    EXPECT_EQ(face(*picker, indexOfKey("S")), CKeyboardDlg::kKeyColour);
    EXPECT_EQ(face(*picker, indexOfKey("F9")), CKeyboardDlg::kKeyColour);
}

TEST_F(PickerTest, AKeyThatTypesNeedsCtrlOrAltAndIsNotEvenTried) {
    auto picker = openPicker(host.settings.hotkey); // F9, registered
    struct Step {
        const char* key;
        const char* status;
        bool accepted;
        Combination held;
    };
    const Step steps[] = {
        {"S", "S 需要加上Ctrl或Alt", false, {.key = kKeyF9}}, // nothing new registered
        {"Shift", "SHIFT+S 需要加上Ctrl或Alt", false, {.key = kKeyF9}},
        {"Alt", "SHIFT+ALT+S  可用", true, {.alt = 1, .shift = 1, .key = kKeyS}},
        {"Alt", "SHIFT+S 需要加上Ctrl或Alt", false, {.alt = 1, .shift = 1, .key = kKeyS}},
        {"/", "SHIFT+/ 需要加上Ctrl或Alt", false, {.alt = 1, .shift = 1, .key = kKeyS}},
        {"Ctrl", "CTRL+SHIFT+/  可用", true, {.ctrl = 1, .shift = 1, .key = KeyCodeOf("/")}},
        {"Ctrl",
         "SHIFT+/ 需要加上Ctrl或Alt",
         false,
         {.ctrl = 1, .shift = 1, .key = KeyCodeOf("/")}},
        {"F2", "SHIFT+F2  可用", true, {.shift = 1, .key = KeyCodeOf("F2")}},
        {"Shift", "F2  可用", true, {.key = KeyCodeOf("F2")}}, // a function key may stand alone
    };
    for (const Step& step : steps) {
        clickKey(*picker, step.key);
        EXPECT_EQ(status(*picker), step.status) << step.key;
        EXPECT_EQ(picker->accepted, step.accepted) << step.key;
        EXPECT_EQ(host.held, step.held) << step.key;
    }
}

TEST_F(PickerTest, ASelectedKeyUnderThePointerStillShowsItsLabel) {
    auto picker = openPicker(HotkeySpec{}); // nothing selected
    // The label's pixels: those far from both the face and the rim of the button.
    const auto labelPixels = [&](int index) {
        CStaticBar& bar = picker->keyButton(index).bar;
        const QImage image = WindowHarness::grab(&bar);
        const QColor face = image.pixelColor(image.width() / 2, 2);
        int count = 0;
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x) {
                const QColor c = image.pixelColor(x, y);
                count += std::abs(c.red() - face.red()) + std::abs(c.green() - face.green()) +
                             std::abs(c.blue() - face.blue()) >
                         60;
            }
        return count;
    };
    for (const char* key : {"S", "Ctrl"}) {
        const int index = indexOfKey(key);
        harness.move(&picker->keyButton(index).bar, QPoint(4, 4));
        ASSERT_TRUE(picker->keyButton(index).bar.hover) << key;
        EXPECT_GT(labelPixels(index), 15) << key << " hovered";
        clickKey(*picker, key); // selected, and the pointer stays on it
        ASSERT_TRUE(picker->keyButton(index).bar.hover) << key;
        EXPECT_GT(labelPixels(index), 15) << key << " selected and hovered";
    }
}

TEST_F(PickerTest, OpensWithTheTakenTextWhenTheOpeningHotkeyWasRefused) {
    host.taken.insert({.key = kKeyF9});
    host.registerHotkey(0, 0, 0, kKeyF9);
    auto picker = openPicker(host.settings.hotkey);
    EXPECT_EQ(status(*picker), "F9 被其他程序占用,换一个吧");
}

TEST_F(PickerTest, EitherButtonPutsTheOpeningHotkeyBackAndOnlyConfirmAccepts) {
    struct Case {
        const char* name;
        std::function<void(CKeyboardDlg&)> close;
        bool accepted;
    };
    const Case cases[] = {
        {"confirm", [&](CKeyboardDlg& p) { clickKey(p, CKeyboardDlg::kConfirmIndex); }, true},
        {"cancel", [&](CKeyboardDlg& p) { clickKey(p, CKeyboardDlg::kCancelIndex); }, false},
        {"Esc", [&](CKeyboardDlg& p) { QTest::keyClick(&p, Qt::Key_Escape); }, false},
        {"Enter", [&](CKeyboardDlg& p) { QTest::keyClick(&p, Qt::Key_Return); }, true},
        {"close box", [&](CKeyboardDlg& p) { p.close(); }, false},
    };
    for (const Case& c : cases) {
        CKeyboardDlg picker(host.settings.hotkey, host);
        PickerDriver driver([&](CKeyboardDlg& shown) {
            // While it runs, the picker is application-modal: the recorder ignores its hotkey.
            EXPECT_EQ(QApplication::activeModalWidget(), &shown) << c.name;
            EXPECT_EQ(shown.windowModality(), Qt::ApplicationModal) << c.name;
            clickKey(shown, "Ctrl");
            clickKey(shown, "A");
            EXPECT_EQ(host.held, (Combination{.ctrl = 1, .key = kKeyA})) << c.name;
            c.close(shown);
        });
        picker.doModal();
        EXPECT_TRUE(driver.ran) << c.name;
        EXPECT_EQ(picker.accepted, c.accepted) << c.name;
        EXPECT_EQ(HotkeyText(picker.hotkey), "CTRL+A") << c.name;
        EXPECT_EQ(host.held, (Combination{.key = kKeyF9})) << c.name;
        EXPECT_EQ(host.settings.hotkey.registered, 1) << c.name;
    }
}

TEST_F(PickerTest, BothDialogsAreDraggedByAFreeSpot) {
    auto picker = openPicker(host.settings.hotkey);
    auto settings = openSettings();
    for (QWidget* dialog : std::initializer_list<QWidget*>{picker.get(), settings.get()}) {
        const QPoint before = dialog->pos();
        const QPoint freeSpot(3, 3);
        ASSERT_EQ(dialog->childAt(freeSpot), nullptr);
        const QPoint start = dialog->mapToGlobal(freeSpot);
        harness.press(dialog, freeSpot);
        harness.moveTo(start + QPoint(30, 20));
        // Moved by hand here (no window manager), which may land the frame rather than the client
        // area on the pointer: off by at most the frame's width.
        const QPoint moved = dialog->pos() - before;
        const QPoint frame = dialog->geometry().topLeft() - dialog->frameGeometry().topLeft();
        EXPECT_LE(std::abs(moved.x() - 30), frame.x());
        EXPECT_LE(std::abs(moved.y() - 20), frame.y());
        harness.release(dialog, freeSpot); // the pressed spot stays under the pointer
    }
}

} // namespace
} // namespace vp
