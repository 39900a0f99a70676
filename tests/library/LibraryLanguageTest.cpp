// The works page, its tiles and the trim window in both of the program's languages: each window is
// made after the language is chosen, as the program makes them, and shows the Chinese source
// texts or their English.
#include "tests/library/LibraryFixture.h"

#include "library/WorkText.h"
#include "library/ui/CExportDlg.h"
#include "library/ui/CTrimDlg.h"
#include "platform/qt/Translations.h"
#include "toolkit/ui/TextRenderer.h"

#include <QLabel>

#include <functional>

namespace vp {
namespace {

using testing::LibraryTest;

constexpr char kWork[] = "2014.01.14.11.06.50";

// Puts Chinese back after each test, since the installed language outlives the fixture and other
// tests compare with the Chinese source texts.
class LibraryLanguageTest : public LibraryTest {
protected:
    ~LibraryLanguageTest() override { InstallTranslations(Language::Chinese); }

    // A finished work of 20 frames of 125 ms (2.4 s), on a page opened now.
    void openWithGif() {
        ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(20, 60, 40), 60, 40));
        open();
    }
    std::string menuOfTile() {
        // The click is answered with 0 so that no command of an earlier case is chosen again; only
        // the entries offered matter here.
        desktop.menuAnswer = 0;
        harness.click(tile(0), QPoint(100, 50), Qt::RightButton);
        std::string entries;
        // Menus of earlier cases stay in the list, so the last one is the menu this click opened.
        for (const MenuItem& item : desktop.menus.back())
            entries += (entries.empty() ? "" : "|") + item.text;
        return entries;
    }
};

// One text to compare in both languages. `shown` is a function because the window must be made
// after the language is installed; a string computed in the table would be made too early.
struct ShownCase {
    const char* what;
    std::function<std::string()> shown;
    std::string chinese;
    std::string english;
};

// Replaces the first occurrence only and returns the text unchanged when the part is not in it, so
// a wrong number stays visible in the failed comparison.
std::string replaced(std::string text, const std::string& part, const std::string& by) {
    const size_t at = text.find(part);
    return at == std::string::npos ? text : text.replace(at, part.size(), by);
}

TEST_F(LibraryLanguageTest, ThePageAndItsTilesSpeakTheProgramsLanguage) {
    const ShownCase cases[] = {
        {"the tile's menu",
         [this] {
             openWithGif();
             return menuOfTile();
         },
         "分享|剪辑|打开文件夹|另存为|导出为…|删除",
         "Share|Trim|Open folder|Save as…|Export as…|Delete"},
        {"the length and size line under the pointer",
         [this] {
             openWithGif();
             // The menu case clicked at this same point, so the pointer leaves first and the move
             // counts as a new arrival over the tile.
             harness.leave();
             harness.move(tile(0), QPoint(100, 50));
             // The size depends on how the frames were encoded, so it is measured, cut to whole
             // kilobytes as the line shows it, and replaced by N to keep the expected text fixed.
             const uint64_t kilobytes = MeasureFile(std::string("gif/") + kWork + ".gif") / 1024;
             return replaced(tile(0)->statusText(), std::to_string(kilobytes), "N");
         },
         "时长:3秒 文件大小:NK", "Length: 3 s  Size: N KB"},
        {"a recording waiting for its turn",
         [this] {
             // EXPECT is used because ASSERT returns without a value and cannot stand in a
             // function that returns a string.
             EXPECT_TRUE(clipWritten(kWork, testing::screenFrames(3, 40, 30), 40, 30));
             open();
             // The clock has not been stepped since the page opened, so the recording is still
             // waiting for its turn.
             return tile(0)->statusText();
         },
         "等待优化", "Waiting to convert"},
        {"the empty page's hint",
         [this] {
             open();
             // The page already exists here, so this also covers a hint whose key changes after it
             // was made.
             library->setHotkeyText("F9");
             return library->firstWorkHint()->text().toStdString();
         },
         "按 F9 录制第一个动图", "Press F9 to record your first GIF"},
        {"a file manager that does not start",
         [this] {
             openWithGif();
             // Makes the double call the failure callback at once, which is how the message read
             // below gets into errors.
             desktop.fileManagerStarts = false;
             library->showWorkInFolder(kWork);
             const std::string told = desktop.errors.back();
             // Only the first line is compared. Without a line break, find gives npos and substr
             // keeps the whole text.
             return told.substr(0, told.find('\n'));
         },
         "无法打开文件管理器。作品所在的文件夹:",
         "The file manager could not be opened. The work is in the folder:"},
        {"the save dialog's filters",
         [this] {
             openWithGif();
             // The double answers the right click with this command, so the page goes on to ask
             // for a file name, and the double keeps the filters it was offered.
             desktop.menuAnswer = CMovieThumbnail::kCmdSaveAs;
             harness.click(tile(0), QPoint(100, 50), Qt::RightButton);
             // Lets anything the command left in the event queue run before the filters are read.
             testing::WindowHarness::processEvents();
             return desktop.offeredFilters;
         },
         "动图文件 (*.gif);;所有文件 (*.*)", "GIF files (*.gif);;All files (*.*)"},
        {"the trim window",
         [this] {
             openWithGif();
             library->OpenTrimWindow(kWork);
             return library->trimWindow(kWork)->text();
         },
         std::string("剪辑 - ") + kWork, std::string("Trim - ") + kWork},
        {"a trim of a work that has gone",
         [this] {
             open();
             // The folders were emptied before this case and nothing was written, so the name
             // belongs to no work and the save must be refused with a message.
             library->SaveTrim(kWork, TrimRequest{}, TrimTarget::SameWork);
             return desktop.errors.back();
         },
         "剪辑失败：这个作品已不在作品库里。",
         "Trim failed: this work is no longer in the library."},
        // The Chinese names no size; the English says the target's.
        {"a recording that cannot be made small enough",
         [] {
             return translatedText(ShownText{"Library", "无法压缩到目标大小，录像已保留", {"2"}});
         },
         "无法压缩到目标大小，录像已保留", "Over 2 MB; recording kept"},
    };
    // English: the library's and the export engine's translations.
    for (const Language language : {Language::English, Language::Chinese}) {
        // Chinese is the language of the source texts, so zero installed translations are enough
        // for it, while English needs at least two.
        ASSERT_GE(InstallTranslations(language), language == Language::English ? 2 : 0);
        for (const ShownCase& c : cases) {
            SCOPED_TRACE(c.what);
            // The old page is removed, and its deferred deletions run, before its files vanish and
            // the next case builds a page in the language now installed.
            library.reset();
            testing::WindowHarness::processEvents();
            // Works left by an earlier case would become further tiles, and tile(0) could then be
            // the wrong one. The folders are made again because the cases write straight into
            // them.
            std::filesystem::remove_all("gif");
            std::filesystem::remove_all("movies");
            CreateWorkingFolders();
            // Without this, errors.back() could return the message of an earlier case and hide
            // that none was shown now.
            desktop.errors.clear();
            EXPECT_EQ(c.shown(), language == Language::English ? c.english : c.chinese);
        }
    }
}

// The English of the fixed-size tiles and windows fits the boxes the layouts give it, at the
// faces and sizes they are drawn in, with the longest values they are filled with.
TEST_F(LibraryLanguageTest, TheEnglishTextsFitTheirBoxes) {
    // If the English were not installed, the Chinese source texts would be measured instead and
    // the test would prove nothing about the translations.
    ASSERT_GE(InstallTranslations(Language::English), 2);
    const auto text = [](const char* source, std::vector<std::string> values = {}) {
        return translatedText(ShownText{"Library", source, std::move(values)});
    };
    // Four pixels are held back from each box, which leaves 194 for a full status line and 174 for
    // one beside the cancel sign.
    const int status = 198 - 4, beside = 178 - 4; // a running export's line leaves room for "×"
    const struct {
        std::string text;
        int width;
    } cases[] = {
        {text(CMovieThumbnail::kFirstCaption), status},
        {text("等待优化"), status},
        {text("压缩大小"), status},
        {text("视频生成"), status},
        {text("最优色彩匹配"), status},
        {text("压缩到最小"), status},
        {text("保存GIF文件"), status},
        {text("剪辑中"), status},
        {text("录像文件已损坏"), status},
        {text("GIF生成失败，录像已保留"), status},
        {text("无法压缩到目标大小，录像已保留", {"100"}), status},
        {text("时长:%1秒 文件大小:%2K", {"9999", "1023"}), status},
        {text("时长:%1秒 文件大小:%2M", {"9999", "100.0"}), status},
        {text("等待导出 %1", {"WebM"}), beside},
        {text("正在导出 %1", {"WebM"}), beside},
        {text("已取消导出"), status},
        {text("已导出 %1：%2，%3×%4", {"WebM", "99.9M", "1920", "1080"}), status},
        {text("导出 %1 失败", {"WebM"}), status},
        {text("保存"), CTrimDlg::kSaveWidth - 8},
        {text("另存为新作品"), CTrimDlg::kSaveAsNewWidth - 8},
        {text("取消"), CTrimDlg::kCancelWidth - 8},
        {text("单击选帧，Shift+单击选一段，Delete 删除/恢复，I/O 设起点/终点，空格 播放/暂停"),
         520},
        {text("范围 %1 - %2 秒　　保留 %3 / %4 帧　　时长 %5 秒",
              {"999.99", "999.99", "9999", "9999", "999.99"}),
         CTrimDlg::kPreviewWidth},
        {text("导出"), CExportDlg::kButtonWidth - 8},
        {text("格式"), 72},
        {text("文件大小"), 72},
        {text("MB（1～100）"), 100},
        {text("文件大小请填写 1 到 100 之间的整数（单位 MB）"), CExportDlg::kClientWidth - 32},
        {text("H.264 视频：聊天软件、网页和 GitHub 都能直接播放，同样大小下画面最大"),
         CExportDlg::kClientWidth - 32},
        {text("VP9 视频：浏览器直接播放，同样大小下画质比 MP4 更好，生成稍慢"),
         CExportDlg::kClientWidth - 32},
        {text("APNG 动图：无损全彩色，浏览器都能显示，文件较大，画面会缩小"),
         CExportDlg::kClientWidth - 32},
    };
    for (const auto& c : cases) {
        // The width is kept as a fraction, so 194.0 fits a box of 194 and 194.3 does not. EXPECT
        // lets the loop go on, and one run lists all the texts that are too wide.
        const double width = MeasureText(c.text, "宋体", 12, false).width();
        EXPECT_LE(width, c.width) << c.text;
    }
}

} // namespace
} // namespace vp
