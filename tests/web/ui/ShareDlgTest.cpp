#include "settings/AppPaths.h"
#include "tests/support/TempDir.h"
#include "tests/web/TestGif.h"
#include "tests/web/ui/BrowserTestSupport.h"
#include "web/SharePage.h"
#include "web/ui/CShareDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>

#include <filesystem>

namespace vp {
namespace {

namespace fs = std::filesystem;
using testing::Evaluate;
using testing::ReadClipboard;
using testing::ReadFile;
using testing::TempDir;
using testing::WaitFor;
using testing::WaitForScript;
using testing::WriteFile;
using testing::WriteTestGif;

class ShareDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitStartupDirectory());
        fs::create_directories("gif");
        fs::create_directories("temp");
        ASSERT_TRUE(WriteTestGif("gif/a.gif", 40, 30, 3));
        dialog.create();
    }

    CHtmlCtrl& shareBrowser() { return *dialog.sharePage()->browser; }
    // The share page shows the picture at `path`, decoded at its full size.
    bool showsPicture(const std::string& path, int width) {
        std::string url = FileUrl(path);
        return WaitForScript(shareBrowser(), "(function(){var i=document.getElementById('onlyimg');"
                                             "return !!i && i.src === '" +
                                                 url + "' && i.complete && i.naturalWidth === " +
                                                 std::to_string(width) + ";})()");
    }
    // Runs the copy button and waits until the copy has ended.
    std::optional<bool> copy() {
        std::optional<bool> copied;
        dialog.sharePage()->browser->onCopied = [&](bool ok) { copied = ok; };
        dialog.onCommand(CShareDlg::kCopyButton);
        WaitFor([&] { return copied.has_value(); });
        return copied;
    }

    TempDir dir;
    CShareDlg dialog{"动图大师"};
};

TEST_F(ShareDlgTest, ShowsTheGifOnTheSharePageWithItsTitle) {
    dialog.ShareGif("gif/a.gif");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.text(), "动图大师 分享");
    EXPECT_EQ(dialog.gifPath(), "gif/a.gif");
    EXPECT_EQ(dialog.width(), 700);
    EXPECT_EQ(dialog.height(), 540);
    // The relative path was made absolute against the start-up directory.
    EXPECT_NE(ReadFile("temp/Upload.htm").find(FileUrl(dir.file("gif/a.gif"))), std::string::npos);
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    CPageTab& tab = dialog.tabs().tab;
    ASSERT_TRUE(WaitFor([&] { return tab.page(0)->title == "动图查看"; }));
    EXPECT_EQ(tab.pageCount(), 1);
    EXPECT_EQ(tab.page(0)->name, "share");
}

TEST_F(ShareDlgTest, SecondGifReplacesTheDocumentWithoutANewTab) {
    ASSERT_TRUE(WriteTestGif("gif/b.gif", 24, 16, 2));
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    HTML_PAGE* first = dialog.sharePage();
    dialog.ShowGif(dir.file("gif/b.gif"));
    ASSERT_TRUE(showsPicture(dir.file("gif/b.gif"), 24));
    EXPECT_EQ(dialog.sharePage(), first);
    EXPECT_EQ(dialog.tabs().tab.pageCount(), 1);
}

TEST_F(ShareDlgTest, PathWithQuotesAngleBracketsAndAmpersandShowsItsPictureAndInjectsNothing) {
    std::string name = "gif/a\"b'<img src=x onerror=document.title='owned'>&amp;.gif";
    ASSERT_TRUE(WriteTestGif(name, 32, 20, 2));
    dialog.ShowGif(name);
    ASSERT_TRUE(showsPicture(dir.file(name), 32));
    std::optional<QVariant> images = Evaluate(shareBrowser(), "document.images.length");
    ASSERT_TRUE(images);
    EXPECT_EQ(images->toInt(), 1);
    EXPECT_EQ(shareBrowser().title(), "动图查看");
}

TEST_F(ShareDlgTest, NewWindowOpensInANewTabThatTakesThePagesTitle) {
    WriteFile("temp/other.htm", "<html><head><title>Other page</title></head></html>");
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    Evaluate(shareBrowser(), "window.open('other.htm'); true");
    CPageTab& tab = dialog.tabs().tab;
    ASSERT_TRUE(
        WaitFor([&] { return tab.pageCount() == 2 && tab.page(1)->title == "Other page"; }));
    EXPECT_EQ(tab.selectedIndex(), 1);
    EXPECT_EQ(tab.page(1)->name, "");
    auto* opened = static_cast<HTML_PAGE*>(tab.page(1));
    EXPECT_EQ(opened->browser->text(), "新窗口");
    EXPECT_EQ(tab.page(0)->title, "动图查看");
    // Showing a GIF again goes back to the share page, still without a new tab.
    dialog.ShowGif("gif/a.gif");
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_EQ(tab.pageCount(), 2);
}

TEST_F(ShareDlgTest, CopyOffersTheGifsBytesAndTheOtherFormatsToOtherPrograms) {
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    ASSERT_EQ(copy(), std::optional<bool>(true));

    std::string gif = ReadFile("gif/a.gif");
    std::optional<QByteArray> bytes = ReadClipboard("image/gif");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toStdString(), gif);
    std::optional<QByteArray> targets = ReadClipboard("TARGETS");
    ASSERT_TRUE(targets);
    for (const char* format :
         {"image/gif", "image/png", "text/uri-list", "x-special/gnome-copied-files", "text/html"})
        EXPECT_TRUE(targets->contains(format)) << format << " in " << targets->toStdString();
    std::string url = FileUrl(dir.file("gif/a.gif"));
    std::optional<QByteArray> uris = ReadClipboard("text/uri-list");
    ASSERT_TRUE(uris);
    EXPECT_EQ(uris->trimmed().toStdString(), url);
    std::optional<QByteArray> files = ReadClipboard("x-special/gnome-copied-files");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->toStdString(), "copy\n" + url);
    std::optional<QByteArray> png = ReadClipboard("image/png");
    ASSERT_TRUE(png);
    QImage first = QImage::fromData(*png, "PNG");
    EXPECT_EQ(first.size(), QSize(40, 30));
}

TEST_F(ShareDlgTest, CopyWithoutAnImageOnlyimgLeavesTheClipboardAlone) {
    QApplication::clipboard()->setText("before");
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // The same page, but "onlyimg" is a paragraph with no image around it.
    Evaluate(shareBrowser(), "var i=document.getElementById('onlyimg'); i.id='';"
                             "var p=document.createElement('p'); p.id='onlyimg';"
                             "i.parentNode.appendChild(p); true");
    EXPECT_EQ(copy(), std::optional<bool>(false));
    // No element "onlyimg" at all.
    Evaluate(shareBrowser(), "document.getElementById('onlyimg').id=''; true");
    EXPECT_EQ(copy(), std::optional<bool>(false));
    std::optional<QByteArray> text = ReadClipboard("UTF8_STRING");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toStdString(), "before");
}

TEST_F(ShareDlgTest, CloseButtonsHideTheDialogAndEnterDoesNothing) {
    for (int id : {CShareDlg::kCloseButton, 2}) {
        dialog.ShareGif("gif/a.gif");
        dialog.onCommand(1);
        EXPECT_TRUE(dialog.isVisible());
        dialog.onCommand(id);
        EXPECT_FALSE(dialog.isVisible()) << id;
    }
    EXPECT_EQ(dialog.bar(2).tooltip, "关闭");
    EXPECT_EQ(dialog.bar(CShareDlg::kCopyButton).tooltip,
              "设置当前动图为QQ聊天表情，在QQ聊天中可以直接粘贴使用");
    EXPECT_EQ(dialog.bar(CShareDlg::kCopyButton).text(), "复制为QQ表情");
}

} // namespace
} // namespace vp
