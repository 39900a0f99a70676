// The settings dialog and the hotkey picker made after the program's language is chosen: the same
// windows in Chinese and in English, their texts compared with both translations and measured
// against the buttons and labels the fixed layout gives them.
#include "app/ui/CKeyboardDlg.h"
#include "app/ui/CSignSlg.h"
#include "platform/Messages.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "settings/GameProfile.h"
#include "settings/WebAddress.h"
#include "tests/app/FakeSettingsHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/ui/TextRenderer.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace vp {
namespace {

using testing::FakeSettingsHost;
using testing::TempDir;
using testing::WindowHarness;

// A text in both languages; the test picks the one of its parameter.
struct Both {
    const char* chinese;
    const char* english;
};

// Each test runs once per language. The parameter decides both what is installed before a window
// is made and which half of a Both is expected, so the two cannot drift apart.
class SettingsLanguageTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        // The windows are made in the test bodies, after this, so their texts are looked up in the
        // chosen language. When the assertion fails, gtest skips the body but still runs TearDown.
        ASSERT_GE(InstallTranslations(GetParam()), 1);
        host.registerHotkey(0, 0, 0, kKeyF9);
    }
    // The installed language outlives the fixture, so Chinese is put back for whatever runs next
    // in the same process.
    void TearDown() override { InstallTranslations(Language::Chinese); }

    const char* in(const Both& text) const {
        return GetParam() == Language::English ? text.english : text.chinese;
    }
    // Every text drawn by an overlay of the window: the control it lies over and its text, each
    // checked to fit the overlay's width with the face and size it is drawn in.
    static std::map<int, std::string> drawnTexts(QWidget& window) {
        // Keyed by control, so a control whose overlay is hidden or has no text is simply missing.
        // Callers that index the result with [] then get an empty string, and their comparison
        // fails.
        std::map<int, std::string> texts;
        for (QWidget* child : window.findChildren<QWidget*>()) {
            const auto* overlay = dynamic_cast<const CNanoWnd*>(child);
            // isVisible() holds only once the window itself is shown, so a caller has to show it
            // first. Before that every overlay is skipped and the map comes back empty.
            if (overlay == nullptr || !overlay->isVisible() || overlay->bar.text().empty())
                continue;
            const CStaticBar& bar = overlay->bar;
            const QRectF ink =
                MeasureText(bar.text(), bar.textStyle.face, bar.textStyle.size, bar.textStyle.bold);
            // Two pixels are kept free: ink 98.5 wide needs 100.5, so a bar of 100 fails and one
            // of 101 passes. The check is not fatal, so one run reports every text that is too
            // long.
            EXPECT_LE(ink.width() + 2, bar.width()) << "cut off: " << bar.text();
            texts[overlay->controlId] = bar.text();
        }
        return texts;
    }

    WindowHarness harness;
    FakeSettingsHost host;
};

TEST_P(SettingsLanguageTest, TheSettingsDialogSpeaksTheProgramsLanguageAndEveryTextFits) {
    host.settings.pauseHotkey = {}; // its button then says so
    auto dialog = std::make_unique<CSignSlg>(host);
    dialog->create();
    // Fatal, because a window that is not shown has no visible overlays and each later lookup
    // would fail for that reason alone.
    ASSERT_TRUE(WindowHarness::showAndExpose(dialog.get()));
    EXPECT_EQ(dialog->windowTitle().toStdString(), in({"设置", "Settings"}));

    const std::map<int, std::string> texts = drawnTexts(*dialog);
    struct Row {
        int controlId;
        Both text;
    };
    // The table is checked in one direction: each row must be found among the drawn texts. A text
    // drawn by a control without a row is still measured for its width, but its wording is not
    // compared.
    const Row rows[] = {
        {1043, {"帧/秒", "FPS"}},
        {1062, {"长度(秒)", "Length (s)"}},
        {1072, {"录像/停止", "Record/stop"}},
        {CSignSlg::kHotkeyButton, {"F9", "F9"}},
        {1078, {"色彩表现", "Colour"}},
        {CSignSlg::kDitherButton, {"色彩抖动", "Dithering"}},
        {1083, {"水印", "Watermark"}},
        {1082,
         {"为支持一键录像、一键分享的理念，生成的动图会被压缩到兼容性最好的尺寸",
          "To record and share in one click, GIFs are compressed to the size that works best "
          "everywhere"}},
        {1076, {"文件大小", "File size"}},
        {CSignSlg::kOtherSizeButton, {"其他…", "Other…"}},
        {1071, {"动图尺寸", "Frame size"}},
        {1086, {"自动", "Auto"}},
        {CSignSlg::kQqButton, {"QQ表情", "QQ sticker"}},
        {1100, {"暂停/继续", "Pause"}},
        {CSignSlg::kPauseHotkeyButton, {"还没有设置快捷键", "No hotkey set yet"}},
        {1102, {"倒计时(秒)", "Countdown"}},
        {1106, {"鼠标指针", "Pointer"}},
        {CSignSlg::kCursorButton, {"录制鼠标指针", "Record pointer"}},
        {1108, {"通知", "Notices"}},
        {CSignSlg::kNotifyButton, {"完成时通知", "Notify when done"}},
        {1110, {"画质", "Quality"}},
        {CSignSlg::kBestButton, {"画质优先", "Best quality"}},
        {CSignSlg::kLanguageLabel, {"语言", "Language"}},
        {CSignSlg::kLanguageIds[0], {"自动", "Auto"}},
        {CSignSlg::kLanguageIds[1], {"中文", "中文"}}, // each language's own name
        {CSignSlg::kLanguageIds[2], {"English", "English"}},
        {CSignSlg::kLanguageNote, {"重新启动后生效", "Takes effect after a restart"}},
        {CSignSlg::kConfirmButton, {"确定", "OK"}},
        {kIdCancel, {"取消", "Cancel"}},
        {CSignSlg::kApplyButton, {"应用", "Apply"}},
    };
    for (const Row& row : rows) {
        const auto found = texts.find(row.controlId);
        // Stops the test before the missing entry is dereferenced. The Chinese text is printed
        // because it says more about the row than a number.
        ASSERT_NE(found, texts.end()) << row.text.chinese;
        EXPECT_EQ(found->second, in(row.text)) << row.controlId;
    }
    // Tooltips are not part of what drawnTexts collects, so they are compared here on the buttons
    // themselves.
    EXPECT_EQ(dialog->button(CSignSlg::kSizeFirst + 1)->bar.tooltip,
              in({"百度贴吧、新浪微博适合使用不超过2M的动图文件",
                  "Baidu Tieba and Sina Weibo suit GIF files of up to 2 MB"}));
    EXPECT_EQ(dialog->button(CSignSlg::kLanguageIds[0])->bar.tooltip,
              in({"跟随桌面的语言", "Follow the desktop’s language"}));

    // 其他… asks for the size in the same language, its buttons included.
    std::string question, ok;
    QTimer asking; // polls until the question is up, from inside its modal run
    QObject::connect(&asking, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* ask = qobject_cast<QInputDialog*>(widget); ask && ask->isVisible()) {
                // Stopped first, so the timer does not fire again while the question closes. The
                // texts are copied out before reject(), which ends the modal run and lets the
                // click below return without a size being chosen.
                asking.stop();
                question = ask->labelText().toStdString();
                ok = ask->okButtonText().toStdString();
                ask->reject();
            }
        }
    });
    // This has to come before the click, which does not return while the question is open. An
    // interval of 0 fires whenever the event loop has nothing else to do, the question's own loop
    // included.
    asking.start(0);
    harness.click(&dialog->button(CSignSlg::kOtherSizeButton)->bar, QPoint(4, 4));
    // If no question came up, both strings are still empty and these comparisons fail.
    EXPECT_EQ(question,
              in({"动图文件的大小(兆)，1到100之间：", "GIF file size (MB), from 1 to 100:"}));
    EXPECT_EQ(ok, in({"确定", "OK"}));
}

TEST_P(SettingsLanguageTest, TheHotkeyButtonSaysTheDesktopLeftTheKeyUnbound) {
    // Set before the dialog is made, so its first texts already reflect it. The long wording is
    // also measured against the button by drawnTexts.
    host.noDesktopKey = true;
    auto dialog = std::make_unique<CSignSlg>(host);
    dialog->create();
    ASSERT_TRUE(WindowHarness::showAndExpose(dialog.get()));
    EXPECT_EQ(drawnTexts(*dialog)[CSignSlg::kHotkeyButton],
              in({"F9（桌面未绑定，仅在本程序窗口内有效）", "F9 (only in Vorplex windows)"}));
}

TEST_P(SettingsLanguageTest, ThePickerAndItsStatusLineSpeakTheProgramsLanguage) {
    host.taken.insert({.ctrl = 1, .key = 83}); // CTRL+S
    host.settings.pauseHotkey = {.ctrl = 1, .key = 80};
    auto picker = std::make_unique<CKeyboardDlg>(host.settings.hotkey, host);
    picker->create();
    ASSERT_TRUE(WindowHarness::showAndExpose(picker.get()));
    EXPECT_EQ(picker->windowTitle().toStdString(), in({"设置快捷键", "Set hotkey"}));
    EXPECT_EQ(picker->keyButton(CKeyboardDlg::kConfirmIndex).bar.text(), in({"确定", "OK"}));
    EXPECT_EQ(picker->keyButton(CKeyboardDlg::kCancelIndex).bar.text(), in({"取消", "Cancel"}));
    EXPECT_EQ(picker->keyButton(CKeyboardDlg::kShiftIndex).bar.text(), "Shift"); // a key's name

    // Keys are found by their exact label in keys(), whose index is also the one keyButton takes.
    // The labels are the same in both languages, so the steps need no translation.
    auto clickKey = [&](const char* text) {
        const auto& keys = CKeyboardDlg::keys();
        for (size_t i = 0; i < keys.size(); ++i)
            if (std::strcmp(keys[i].text, text) == 0)
                harness.click(&picker->keyButton(int(i)).bar, QPoint(4, 4));
    };
    struct Step {
        const char* key;
        Both status;
    };
    // The steps build on each other, so their order matters. The picker opens with F9 chosen, and
    // clicking it again clears the choice; A alone is refused; Ctrl joins the A already chosen; S
    // then replaces A while Ctrl stays, which gives the taken CTRL+S.
    const Step steps[] = {
        {"F9", {"快捷键不能为空", "The hotkey cannot be empty"}},
        {"A", {"A 需要加上Ctrl或Alt", "A needs Ctrl or Alt"}},
        {"Ctrl", {"CTRL+A  可用", "CTRL+A is free"}},
        {"S",
         {"CTRL+S 被其他程序占用,换一个吧", "CTRL+S is taken by another program, pick another"}},
    };
    for (const Step& step : steps) {
        clickKey(step.key);
        // The overlays are read afresh after each click, which also measures each status against
        // the width of its line.
        EXPECT_EQ(drawnTexts(*picker)[CKeyboardDlg::kStatusLabel], in(step.status)) << step.key;
    }
}

// The status line's longest wordings, with the longest combination, fit the line.
TEST_P(SettingsLanguageTest, ThePickersLongestStatusFitsItsLine) {
    auto picker = std::make_unique<CKeyboardDlg>(host.settings.hotkey, host);
    picker->create();
    ASSERT_TRUE(WindowHarness::showAndExpose(picker.get()));
    // The picker is made only for this line's real width and text style; the wordings are measured
    // without being shown in it.
    const CStaticBar& line = picker->statusLabel().bar;
    // All three modifiers together with a key name of three characters.
    const HotkeySpec longest{.ctrl = 1, .alt = 1, .shift = 1, .key = KeyCodeOf("F12")};
    // The use is translated first and then put into the sentence, so both parts count towards the
    // width.
    const std::string ownUses[] = {translatedText("Settings", "录像/停止"),
                                   translatedText("Settings", "暂停/继续")};
    for (const ShownText& status :
         {HotkeyTakenText(longest), HotkeyNeedsCtrlOrAltText(longest),
          HotkeyOwnText(longest, ownUses[0]), HotkeyOwnText(longest, ownUses[1])}) {
        const std::string text = translatedText(status);
        // The text may equal its Chinese source only in the Chinese run. An English run that fell
        // back to the source would fail here, even if the text fitted.
        EXPECT_EQ(text == status.chinese(), GetParam() == Language::Chinese) << text;
        EXPECT_LE(MeasureText(text, line.textStyle.face, line.textStyle.size, line.textStyle.bold)
                          .width() +
                      2,
                  line.width())
            << text;
    }
}

// The start-up's problems, worded in settings/ and shown by the application in its language.
TEST_P(SettingsLanguageTest, TheStartUpProblemsSpeakTheProgramsLanguage) {
    // translatedText is also called with a context and a source text, so the lambda settles which
    // form is handed to the functions in settings/.
    const auto translated = [](const ShownText& text) { return translatedText(text); };
    TempDir folder;
    // The relative name lands in the temporary folder, which is the current one by now.
    std::FILE* blocker = std::fopen("gif", "w"); // a file where the folder should be
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    ASSERT_TRUE(InitStartupDirectory());
    // The folder's path differs from run to run, so the expected sentence is put together around
    // StartupDirectory().
    EXPECT_EQ(CreateWorkingFolders(translated),
              std::string(in({"Vorplex 无法把作品保存在 ", "Vorplex cannot save works in "})) +
                  StartupDirectory() +
                  in({"：“gif”不是文件夹。新的录像和动图将不会被保存。",
                      ": “gif” is not a folder. New recordings and GIFs will not be saved."}));

    GameProfile profile;
    profile.launcherUrl = "file:///etc/passwd";
    profile.tiebaUrl = "javascript:alert(1)";
    // Both schemes, file and javascript, are refused. Each address gets its own line, the start
    // page first, joined by a newline with none at the end.
    EXPECT_EQ(RefuseUnsafeAddresses(profile, translated),
              in({"Game.ini 中的启动页地址不是 http 或 https 网址，已忽略：file:///etc/passwd\n"
                  "Game.ini 中的论坛地址不是 http 或 https 网址，已忽略：javascript:alert(1)",
                  "The start page address in Game.ini is not an http or https address and was "
                  "ignored: file:///etc/passwd\nThe forum address in Game.ini is not an http or "
                  "https address and was ignored: javascript:alert(1)"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsLanguageTest,
                         ::testing::Values(Language::Chinese, Language::English),
                         [](const auto& info) {
                             // Becomes the end of the test's name, as in
                             // Languages/SettingsLanguageTest.ThePickersLongestStatusFitsItsLine/English,
                             // so a failure or a filter names the language instead of an index.
                             return info.param == Language::English ? "English" : "Chinese";
                         });

} // namespace
} // namespace vp
