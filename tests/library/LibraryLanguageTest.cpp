// The works page, its tiles and the trim window in both of the program's languages: each window is
// made after the language is chosen, as the program makes them, and shows the Chinese source
// texts or their English.
#include "tests/library/LibraryFixture.h"

#include "library/WorkText.h"
#include "library/ui/CTrimDlg.h"
#include "platform/qt/Translations.h"

#include <QLabel>

#include <functional>

namespace vp {
namespace {

using testing::LibraryTest;

constexpr char kWork[] = "2014.01.14.11.06.50";

class LibraryLanguageTest : public LibraryTest {
protected:
    ~LibraryLanguageTest() override { InstallTranslations(Language::Chinese); }

    // A finished work of 20 frames of 125 ms (2.4 s), on a page opened now.
    void openWithGif() {
        ASSERT_TRUE(gifWritten(kWork, testing::screenFrames(20, 60, 40), 60, 40));
        open();
    }
    std::string menuOfTile() {
        desktop.menuAnswer = 0;
        harness.click(tile(0), QPoint(100, 50), Qt::RightButton);
        std::string entries;
        for (const MenuItem& item : desktop.menus.back())
            entries += (entries.empty() ? "" : "|") + item.text;
        return entries;
    }
};

struct ShownCase {
    const char* what;
    std::function<std::string()> shown;
    std::string chinese;
    std::string english;
};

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
             harness.leave();
             harness.move(tile(0), QPoint(100, 50));
             const uint64_t kilobytes = MeasureFile(std::string("gif/") + kWork + ".gif") / 1024;
             return replaced(tile(0)->statusText(), std::to_string(kilobytes), "N");
         },
         "时长:3秒 文件大小:NK", "Length: 3 s  Size: N KB"},
        {"a recording waiting for its turn",
         [this] {
             EXPECT_TRUE(clipWritten(kWork, testing::screenFrames(3, 40, 30), 40, 30));
             open();
             return tile(0)->statusText();
         },
         "等待优化", "Waiting to convert"},
        {"the empty page's hint",
         [this] {
             open();
             library->setHotkeyText("F9");
             return library->firstWorkHint()->text().toStdString();
         },
         "按 F9 录制第一个动图", "Press F9 to record your first GIF"},
        {"a file manager that does not start",
         [this] {
             openWithGif();
             desktop.fileManagerStarts = false;
             library->showWorkInFolder(kWork);
             const std::string told = desktop.errors.back();
             return told.substr(0, told.find('\n'));
         },
         "无法打开文件管理器。作品所在的文件夹:",
         "The file manager could not be opened. The work is in the folder:"},
        {"the save dialog's filters",
         [this] {
             openWithGif();
             desktop.menuAnswer = CMovieThumbnail::kCmdSaveAs;
             harness.click(tile(0), QPoint(100, 50), Qt::RightButton);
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
         "无法压缩到目标大小，录像已保留",
         "The GIF could not be made smaller than 2 MB; the recording is kept"},
    };
    // English: the library's and the export engine's translations.
    for (const Language language : {Language::English, Language::Chinese}) {
        ASSERT_GE(InstallTranslations(language), language == Language::English ? 2 : 0);
        for (const ShownCase& c : cases) {
            SCOPED_TRACE(c.what);
            library.reset();
            testing::WindowHarness::processEvents();
            std::filesystem::remove_all("gif");
            std::filesystem::remove_all("movies");
            CreateWorkingFolders();
            desktop.errors.clear();
            EXPECT_EQ(c.shown(), language == Language::English ? c.english : c.chinese);
        }
    }
}

} // namespace
} // namespace vp
