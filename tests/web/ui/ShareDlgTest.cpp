/*
 * Drives the share window with real GIF files, a live web page and the system clipboard, then
 * checks what the user would see or paste. The fixture builds one dialog in a scratch folder with
 * a recorder in place of the desktop, and the tests hand it GIF paths and press its buttons by
 * command id. Page loads and scripts finish later than the calls that start them, so a test waits
 * for the picture, by URL and pixel width, before it checks or changes the page. Differently sized
 * GIFs tell one picture from another. The last test builds its own windows, one per interface
 * language.
 */
#include "gifmaking/GifAnimation.h"
#include "platform/DesktopServices.h"
#include "platform/Messages.h"
#include "platform/fake/ManualClock.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/web/TestGif.h"
#include "tests/web/ui/BrowserTestSupport.h"
#include "web/SharePage.h"
#include "web/ui/CShareDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// Records what the window asks of the desktop instead of opening browsers or message boxes.
class RecordingDesktop final : public DesktopServices {
public:
    // Installs itself for as long as it lives, so it must exist before any window that may call
    // the desktop and go away after it.
    RecordingDesktop() { setDesktopServices(this); }
    ~RecordingDesktop() override { setDesktopServices(nullptr); }
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    void showInFolder(const std::string&, std::function<void()>) override {}
    std::string askSaveFileName(QWidget*, const std::string&, const std::string&,
                                const std::string&) override {
        // An empty name, as if the user had dismissed the dialog.
        return {};
    }
    void showError(QWidget*, const std::string&, const std::string& text) override {
        errors.push_back(text);
    }
    int trackPopupMenu(QWidget*, const std::vector<MenuItem>&, QPoint) override { return 0; }

    std::vector<std::string> opened, errors;
};

// Holds one dialog that has been created but shows no GIF yet. Paths are given both relative
// ("gif/a.gif") and through dir.file(), and the two must name the same file, so the tests depend
// on the working directory being the scratch folder.
class ShareDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The start-up directory has to be known before the dialog turns a relative GIF path into
        // an absolute one. ASSERT ends SetUp on failure, and googletest then skips the test body.
        ASSERT_TRUE(InitStartupDirectory());
        fs::create_directories("gif");
        fs::create_directories("temp");
        ASSERT_TRUE(WriteTestGif("gif/a.gif", 40, 30, 3));
        dialog.create();
    }

    CHtmlCtrl& shareBrowser() { return *dialog.sharePage()->browser; }
    // The share page shows the picture at `path`, decoded at its full size.
    bool showsPicture(const std::string& path, int width) {
        // The src comparison rejects a picture left from an earlier GIF. "complete" alone is not
        // enough, since a browser also sets it for an image that failed to load, but such an image
        // has naturalWidth 0 and so never matches the expected width.
        std::string url = SharedPictureUrl(path);
        return WaitForScript(shareBrowser(), "(function(){var i=document.getElementById('onlyimg');"
                                             "return !!i && i.src === '" +
                                                 url + "' && i.complete && i.naturalWidth === " +
                                                 std::to_string(width) + ";})()");
    }
    // Runs the copy button and waits until the copy has ended.
    std::optional<bool> copy() {
        std::optional<bool> copied;
        // Set before the command is sent, because the copy may end inside onCommand and its result
        // would otherwise be missed.
        dialog.sharePage()->browser->onCopied = [&](bool ok) { copied = ok; };
        dialog.onCommand(CShareDlg::kCopyButton);
        WaitFor([&] { return copied.has_value(); });
        // Stays empty when the copy never reports back. Callers compare with optional(true) or
        // optional(false), so a timeout fails both and is not mistaken for a refused copy.
        return copied;
    }

    // Members are built in this order and destroyed in reverse: the dialog goes first, while the
    // recorder is still installed, and the folder goes last.
    TempDir dir;
    RecordingDesktop desktop;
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
    EXPECT_NE(ReadFile("temp/Upload.htm").find(ShareSchemeUrl(dir.file("gif/a.gif"))),
              std::string::npos);
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    CPageTab& tab = dialog.tabs().tab;
    // The title reaches the tab on its own schedule, possibly after the picture has loaded, so it
    // is waited for rather than read once.
    ASSERT_TRUE(WaitFor([&] { return tab.page(0)->title == "动图查看"; }));
    EXPECT_EQ(tab.pageCount(), 1);
    EXPECT_EQ(tab.page(0)->name, "share");
}

TEST_F(ShareDlgTest, SecondGifReplacesTheDocumentWithoutANewTab) {
    ASSERT_TRUE(WriteTestGif("gif/b.gif", 24, 16, 2));
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // Kept to compare by address: the second GIF must reuse this very page object, not an equal
    // one built in its place.
    HTML_PAGE* first = dialog.sharePage();
    // An absolute path this time, where the first GIF came by a relative one; both forms must lead
    // to the same kind of URL.
    dialog.ShowGif(dir.file("gif/b.gif"));
    ASSERT_TRUE(showsPicture(dir.file("gif/b.gif"), 24));
    EXPECT_EQ(dialog.sharePage(), first);
    EXPECT_EQ(dialog.tabs().tab.pageCount(), 1);
}

TEST_F(ShareDlgTest, FurtherGifsChangeThePictureInThePageAndTheCopyAsksThePageNothing) {
    ASSERT_TRUE(WriteTestGif("gif/b.gif", 24, 16, 2));
    ASSERT_TRUE(WriteTestGif("gif/c.gif", 28, 18, 2));
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // Counting starts only once the first picture is up, so the initial load is not included.
    // Setting a new src on an image fires no loadStarted, which is how a swap inside the page
    // differs from a reload.
    int loads = 0;
    QObject::connect(shareBrowser().page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
    dialog.ShowGif("gif/b.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/b.gif"), 24));
    EXPECT_EQ(loads, 0);
    // The page on disk still names the GIF on show.
    EXPECT_NE(ReadFile("temp/Upload.htm").find(ShareSchemeUrl(dir.file("gif/b.gif"))),
              std::string::npos);

    // With no other script run since the change, the copy is done before the button returns.
    dialog.ShowGif("gif/c.gif");
    // Waits on the browser's own state instead of calling showsPicture, which would run a script
    // in the page and spoil the condition under test. The picture itself is checked only after the
    // copy.
    ASSERT_TRUE(WaitFor([&] { return dialog.sharePage()->browser->pictureKnown(); }));
    std::optional<bool> copied;
    dialog.sharePage()->browser->onCopied = [&](bool ok) { copied = ok; };
    // The copy() helper would wait for the result and hide a delay. Here the callback must already
    // have fired when onCommand returns, as the next line checks without running the event loop.
    dialog.onCommand(CShareDlg::kCopyButton);
    ASSERT_EQ(copied, std::optional<bool>(true));
    std::optional<QByteArray> bytes = ReadClipboard("image/gif");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toStdString(), ReadFile("gif/c.gif"));
    ASSERT_TRUE(showsPicture(dir.file("gif/c.gif"), 28));
    EXPECT_EQ(loads, 0);

    // A page whose "onlyimg" is no longer its image is loaded afresh for the next GIF.
    Evaluate(shareBrowser(), "document.getElementById('onlyimg').id=''; true");
    // With the id blanked the page has no "onlyimg" to swap, so the browser must stop treating its
    // picture as known; otherwise the next GIF would be sent to an element that is gone.
    EXPECT_FALSE(dialog.sharePage()->browser->pictureKnown());
    dialog.ShowGif("gif/b.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/b.gif"), 24));
    EXPECT_EQ(dialog.tabs().tab.pageCount(), 1);
    EXPECT_EQ(shareBrowser().title(), "动图查看");
}

TEST_F(ShareDlgTest, StartedAheadTheHiddenWindowsFirstGifNeedsNoPageLoad) {
    dialog.WarmUp();
    // The counter below is attached only after the warm-up has finished; attached sooner, it would
    // count the warm-up's own page load.
    ASSERT_TRUE(WaitFor([&] { return dialog.warmedUp(); }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.tabs().tab.pageCount(), 1);
    int loads = 0;
    QObject::connect(shareBrowser().page(), &QWebEnginePage::loadStarted, [&] { ++loads; });
    dialog.ShareGif("gif/a.gif");
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(dialog.tabs().tab.pageCount(), 1);
    EXPECT_EQ(shareBrowser().title(), "动图查看");
    ASSERT_EQ(copy(), std::optional<bool>(true));
}

TEST_F(ShareDlgTest, PathWithQuotesAngleBracketsAndAmpersandShowsItsPictureAndInjectsNothing) {
    // Each part breaks a different missing escape. The double and single quotes would end an
    // attribute, the img tag would add an element whose failed load sets the title to "owned", and
    // "&amp;" would decode to "&" and name a file that does not exist.
    std::string name = "gif/a\"b'<img src=x onerror=document.title='owned'>&amp;.gif";
    ASSERT_TRUE(WriteTestGif(name, 32, 20, 2));
    dialog.ShowGif(name);
    ASSERT_TRUE(showsPicture(dir.file(name), 32));
    std::optional<QVariant> images = Evaluate(shareBrowser(), "document.images.length");
    ASSERT_TRUE(images);
    // One image means the tag in the file name stayed text. The title check that follows would
    // catch its onerror handler having run.
    EXPECT_EQ(images->toInt(), 1);
    EXPECT_EQ(shareBrowser().title(), "动图查看");
}

TEST_F(ShareDlgTest, TheViewerShowsOnlyItsPageAndWebAddressesGoToTheUsersBrowser) {
    // A real page in the same folder as the viewer's own, so that a refusal cannot be explained by
    // a missing file.
    WriteFile("temp/other.htm", "<html><head><title>Other page</title></head></html>");
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // Local pages, script addresses and the picture itself are refused; web addresses, whether
    // a new window or this one, go out. The refused ones come first, so by the time both web
    // addresses arrived they would have arrived too.
    Evaluate(shareBrowser(), "window.open('other.htm'); window.open('file:///etc/passwd');"
                             "window.open('javascript:document.title=1');"
                             "window.open(document.getElementById('onlyimg').src); true");
    // The same local page again, this time as a navigation of the viewer itself rather than as a
    // new window.
    Evaluate(shareBrowser(), "location.href='other.htm'; true");
    Evaluate(shareBrowser(), "window.open('https://example.invalid/new'); true");
    Evaluate(shareBrowser(), "var a=document.createElement('a'); a.href='http://example.invalid/l';"
                             "document.body.appendChild(a); a.click(); true");
    ASSERT_TRUE(WaitFor([&] { return desktop.opened.size() >= 2; }));
    // The two requests may arrive in either order, so they are sorted before the comparison.
    // "http:" comes before "https" because ':' sorts below 's'.
    std::sort(desktop.opened.begin(), desktop.opened.end());
    EXPECT_EQ(desktop.opened, (std::vector<std::string>{"http://example.invalid/l",
                                                        "https://example.invalid/new"}));
    CPageTab& tab = dialog.tabs().tab;
    // None of the window.open calls may have left a tab behind, and the checks below show that the
    // viewer never moved off its page.
    EXPECT_EQ(tab.pageCount(), 1);
    EXPECT_EQ(shareBrowser().title(), "动图查看");
    EXPECT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
}

TEST_F(ShareDlgTest, TheViewerPageReadsNoOtherLocalFileAndReachesNoServer) {
    testing::LoopbackHttpServer server;
    ASSERT_NE(server.port(), 0);
    std::string gif = ReadFile("gif/a.gif");
    // The server would answer with a valid GIF and the right content type, and b.gif is a valid
    // file too, so a "refused" outcome can come only from the viewer's limits and not from bad
    // data.
    server.setRoute("/p.gif", {200, gif, {"Content-Type: image/gif"}});
    ASSERT_TRUE(WriteTestGif("gif/b.gif", 24, 16, 2));
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // Each address is tried as a picture; the page records which ones loaded.
    const std::string tries[] = {FileUrl(dir.file("gif/b.gif")),
                                 ShareSchemeUrl(dir.file("gif/b.gif")), server.url("/p.gif")};
    Evaluate(shareBrowser(), "window.outcomes=[]; true");
    for (const std::string& url : tries)
        Evaluate(shareBrowser(), "var i=new Image(); i.onload=function(){outcomes.push('loaded')};"
                                 "i.onerror=function(){outcomes.push('refused')}; i.src='" +
                                     url + "'; true");
    // Image events arrive after the scripts return, so all three outcomes must be in before they
    // are read. They are listed in order of arrival, which does not matter as the three words must
    // be the same.
    ASSERT_TRUE(WaitForScript(shareBrowser(), "outcomes.length===3"));
    std::optional<QVariant> outcomes = Evaluate(shareBrowser(), "outcomes.join()");
    ASSERT_TRUE(outcomes);
    EXPECT_EQ(outcomes->toString().toStdString(), "refused,refused,refused");
    // An image error alone could also follow a request that was sent and then dropped; the zero
    // count shows that nothing reached the server.
    EXPECT_EQ(server.requestCount("/p.gif"), 0);
}

TEST_F(ShareDlgTest, APageThatCannotBeWrittenShowsTheFailureNotTheOldPage) {
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    ASSERT_TRUE(WriteTestGif("gif/b.gif", 24, 16, 2));
    // The old page stays on disk but nothing can replace it: its folder became a file's name.
    fs::rename("temp", "temp-old");
    // With "temp" an ordinary file, opening anything beneath it fails, so the page for b.gif
    // cannot be written.
    WriteFile("temp", "");
    dialog.ShowGif("gif/b.gif");
    // Checked without waiting: the error must be reported before ShowGif returns, and only once.
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_NE(desktop.errors[0].find("Upload.htm"), std::string::npos) << desktop.errors[0];
    // The file has to go first, because a folder cannot be renamed onto an ordinary file.
    fs::remove("temp");
    fs::rename("temp-old", "temp"); // the old page is back on disk, yet must not be shown
    // The switch to the blank page is a navigation and takes effect later, so the image count is
    // read only after the address has changed.
    ASSERT_TRUE(WaitForScript(shareBrowser(), "location.href==='about:blank'"));
    std::optional<QVariant> images = Evaluate(shareBrowser(), "document.images.length");
    ASSERT_TRUE(images);
    EXPECT_EQ(images->toInt(), 0);
}

TEST_F(ShareDlgTest, AGifReplacedUnderItsPathIsShownAfresh) {
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // A trim saved over the work puts a new GIF, of another size, under the same name.
    ASSERT_TRUE(WriteTestGif("gif/a.new.gif", 24, 16, 2));
    // The rename puts the new file in place under the unchanged path. Only the width, 24 instead
    // of 40, shows that the page did not keep the picture it had already decoded.
    std::filesystem::rename("gif/a.new.gif", "gif/a.gif");
    dialog.ShowGif("gif/a.gif");
    EXPECT_TRUE(showsPicture(dir.file("gif/a.gif"), 24));
}

TEST_F(ShareDlgTest, AnyNameCopiesAndShowsTheGifTheWindowWasAskedFor) {
    // A colon could be read as the end of a URL scheme. The long name is 240 + 4 = 244 bytes, just
    // within the usual 255-byte limit for a file name. The bytes FF and FE never occur in UTF-8,
    // so a path passed through decoded text would come back changed.
    const std::string names[] = {"gif/a:b.gif", "gif/" + std::string(240, 'n') + ".gif",
                                 "gif/\xff\xfe-not-utf8.gif"};
    for (const std::string& name : names) {
        ASSERT_TRUE(WriteTestGif(name, 36, 20, 2)) << name;
        dialog.ShowGif(name);
        EXPECT_EQ(dialog.gifPath(), name);
        ASSERT_TRUE(showsPicture(dir.file(name), 36)) << name;
        ASSERT_EQ(copy(), std::optional<bool>(true)) << name;
        std::optional<QByteArray> bytes = ReadClipboard("image/gif");
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->toStdString(), ReadFile(name)) << name;
        std::optional<QByteArray> uris = ReadClipboard("text/uri-list");
        ASSERT_TRUE(uris);
        // Lines of a text/uri-list end with a line break, which is trimmed before comparing.
        EXPECT_EQ(uris->trimmed().toStdString(), FileUrl(dir.file(name)));
    }
}

TEST_F(ShareDlgTest, CopyTakesTheGifItWasAskedForNeverOneThePageNames) {
    ASSERT_TRUE(WriteTestGif("gif/b.gif", 24, 16, 2));
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // The element is still an image with the right id, so the copy goes ahead, but its src now
    // names b.gif. The bytes on the clipboard must still be those of a.gif.
    Evaluate(shareBrowser(), "document.getElementById('onlyimg').src='" +
                                 FileUrl(dir.file("gif/b.gif")) + "'; true");
    ASSERT_EQ(copy(), std::optional<bool>(true));
    std::optional<QByteArray> bytes = ReadClipboard("image/gif");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toStdString(), ReadFile("gif/a.gif"));

    // A GIF beyond the cap is neither read nor copied.
    QApplication::clipboard()->setText("before");
    // One byte over the cap, the smallest size that must be refused. The page keeps its image
    // element, so the size is the only reason left for the copy to fail.
    std::filesystem::resize_file("gif/a.gif", kMaxSharedGifBytes + 1);
    EXPECT_EQ(copy(), std::optional<bool>(false));
    // UTF8_STRING is the X11 name for plain text; finding "before" there shows that the refused
    // copy did not even clear the clipboard.
    std::optional<QByteArray> text = ReadClipboard("UTF8_STRING");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toStdString(), "before");
}

TEST_F(ShareDlgTest, CopyOffersTheGifsBytesAndTheOtherFormatsToOtherPrograms) {
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    ASSERT_EQ(copy(), std::optional<bool>(true));

    std::string gif = ReadFile("gif/a.gif");
    std::optional<QByteArray> bytes = ReadClipboard("image/gif");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->toStdString(), gif);
    // TARGETS is the X11 request that lists the formats a clipboard owner offers, which is what
    // another program asks for first.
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
    // The format is an operation word on the first line and the file URLs after it; "copy" rather
    // than "cut" keeps a file manager from moving the GIF on paste.
    EXPECT_EQ(files->toStdString(), "copy\n" + url);
    std::optional<QByteArray> png = ReadClipboard("image/png");
    ASSERT_TRUE(png);
    QImage first = QImage::fromData(*png, "PNG");
    ASSERT_EQ(first.size(), QSize(40, 30));
    // The picture is the GIF's first frame as the tiles show it, the right way up.
    GifAnimation animation;
    std::vector<uint8_t> frame;
    ASSERT_TRUE(LoadGif("gif/a.gif", 0, 0, 0, 0, animation));
    ASSERT_TRUE(RenderGifFrame(animation, 0, frame));
    // Three corners and one inner point: a picture flipped or mirrored would put other pixels at
    // these places.
    for (const QPoint at : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 29), QPoint(21, 17)}) {
        uint32_t shown;
        // The frame's rows run from the bottom up, 40 pixels of 4 bytes each, while QImage counts
        // from the top. Point (21, 17) is in row 29 - 17 = 12, at byte (12 * 40 + 21) * 4 = 2004.
        // The four bytes are copied into an integer laid out like the one pixel() returns.
        std::memcpy(&shown, &frame[(size_t(29 - at.y()) * 40 + size_t(at.x())) * 4], 4);
        EXPECT_EQ(first.pixel(at), shown) << at.x() << "," << at.y();
    }
}

TEST_F(ShareDlgTest, TheCopyButtonSaysWhatCameOfTheCopyForAMoment) {
    // Made before the copy, so that the caption's timer runs on this clock and not on real time.
    ScopedManualClock time; // the moment passes only when the test says so
    CStaticBar& button = dialog.bar(CShareDlg::kCopyButton);
    dialog.ShareGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    ASSERT_EQ(copy(), std::optional<bool>(true));
    EXPECT_EQ(button.text(), "已复制");
    // Stops one millisecond short, then takes the last one, which pins the change to exactly
    // kCopyResultMs.
    time.clock().advance(CShareDlg::kCopyResultMs - 1);
    EXPECT_EQ(button.text(), "已复制");
    time.clock().advance(1);
    EXPECT_EQ(button.text(), CShareDlg::kCopyCaption);

    Evaluate(shareBrowser(), "document.getElementById('onlyimg').id=''; true");
    // Without "onlyimg" the copy fails, which must show its own caption rather than the one for
    // success.
    ASSERT_EQ(copy(), std::optional<bool>(false));
    EXPECT_EQ(button.text(), "复制失败");
}

TEST_F(ShareDlgTest, CopyWithoutAnImageOnlyimgLeavesTheClipboardAlone) {
    QApplication::clipboard()->setText("before");
    dialog.ShowGif("gif/a.gif");
    ASSERT_TRUE(showsPicture(dir.file("gif/a.gif"), 40));
    // The same page, but "onlyimg" is a paragraph with no image around it.
    Evaluate(shareBrowser(), "var i=document.getElementById('onlyimg'); i.id='';"
                             "var p=document.createElement('p'); p.id='onlyimg';"
                             "i.parentNode.appendChild(p); true");
    // An element with the right id is not enough: a paragraph that neither is nor contains an
    // image must be refused.
    EXPECT_EQ(copy(), std::optional<bool>(false));
    // No element "onlyimg" at all.
    Evaluate(shareBrowser(), "document.getElementById('onlyimg').id=''; true");
    // The id removed just above was the paragraph's, as the image had already lost its own.
    EXPECT_EQ(copy(), std::optional<bool>(false));
    std::optional<QByteArray> text = ReadClipboard("UTF8_STRING");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toStdString(), "before");
}

// Where the picture "onlyimg" and the size line under it lie in the view, once the picture at
// `url` has loaded.
struct PictureLayout {
    // The natural width is the GIF's own; the shown sizes are what the page's layout made of it,
    // rounded to whole pixels.
    int naturalWidth = 0, shownWidth = 0, shownHeight = 0;
    bool insideView = false; // picture and size line within the view, which needs no scroll bar
    std::string sizeText;
};

// Polls the page until the picture at `url` has loaded, and returns nothing if that never happens
// in time. The script gives an empty string while the elements are missing, the src is still
// another GIF's or the image is not decoded, so a layout left from the previous picture is never
// returned.
std::optional<PictureLayout> layoutOf(CHtmlCtrl& browser, const std::string& url) {
    const std::string script =
        "(function(){var i=document.getElementById('onlyimg'),s=document.getElementById('imgsize');"
        "if(!i||!s||i.src!=='" +
        url +
        "'||!i.complete||!i.naturalWidth)return '';"
        "var d=document.documentElement,w=window.innerWidth,h=window.innerHeight;"
        "var inside=function(r){return r.left>=0&&r.top>=0&&r.right<=w&&r.bottom<=h;};"
        "var r=i.getBoundingClientRect();"
        "return [i.naturalWidth,Math.round(r.width),Math.round(r.height),"
        "inside(r)&&inside(s.getBoundingClientRect())&&d.scrollWidth<=w&&d.scrollHeight<=h?1:0,"
        "s.textContent].join('|');})()";
    std::optional<PictureLayout> layout;
    WaitFor([&] {
        std::optional<QVariant> value = Evaluate(browser, script);
        if (!value || value->toString().isEmpty())
            return false;
        const QStringList parts = value->toString().split('|');
        // A ready page gives five fields, for example "40|40|30|1|原尺寸 40 × 30": natural width,
        // shown width, shown height, the inside flag and the size line.
        if (parts.size() != 5)
            return false;
        layout = PictureLayout{parts[0].toInt(), parts[1].toInt(), parts[2].toInt(),
                               parts[3] == "1", parts[4].toStdString()};
        return true;
    });
    return layout;
}

// A GIF larger than the window makes it as large as the screen allows and is shown whole,
// scaled down with its proportions kept, its own size written under it; a small one keeps its own
// size in the window of the least size. The copy is still the file's own bytes.
TEST_F(ShareDlgTest, ALargeGifIsShownWholeScaledDownWithItsSizeUnderIt) {
    ASSERT_TRUE(WriteTestGif("gif/large.gif", 1920, 1080, 2));
    dialog.ShareGif("gif/a.gif");
    std::optional<PictureLayout> small =
        layoutOf(shareBrowser(), SharedPictureUrl(dir.file("gif/a.gif")));
    ASSERT_TRUE(small);
    EXPECT_EQ(dialog.width(), CShareDlg::kWidth);
    EXPECT_EQ(dialog.height(), CShareDlg::kHeight);
    EXPECT_EQ(small->shownWidth, 40); // never scaled up
    EXPECT_TRUE(small->insideView);
    EXPECT_EQ(small->sizeText, "原尺寸 40 × 30");

    // Shown in the page already up: the picture and its size line change together.
    dialog.ShareGif("gif/large.gif");
    std::optional<PictureLayout> large =
        layoutOf(shareBrowser(), SharedPictureUrl(dir.file("gif/large.gif")));
    ASSERT_TRUE(large);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GT(dialog.width(), CShareDlg::kWidth);
    EXPECT_LE(dialog.width(), available.width());
    EXPECT_LE(dialog.height(), available.height());
    EXPECT_TRUE(available.contains(dialog.frameGeometry()) ||
                available.contains(dialog.geometry()));
    EXPECT_EQ(large->naturalWidth, 1920);
    EXPECT_TRUE(large->insideView);
    EXPECT_LT(large->shownWidth, 1920);
    EXPECT_GT(large->shownWidth, available.width() / 2); // as large as the window allows
    // The height must follow the width by 1080 / 1920 = 0.5625, so a width of 960 calls for a
    // height of 540. Both were rounded separately, hence the tolerance of two pixels.
    EXPECT_NEAR(large->shownWidth * 1080.0 / 1920.0, large->shownHeight, 2.0);
    EXPECT_EQ(large->sizeText, "原尺寸 1920 × 1080");
    // The buttons followed the window's edges.
    EXPECT_EQ(dialog.control(2)->geometry().right() + 1, dialog.width() - 5);
    // The control keeps fixed distances, its top 35 pixels above the window's bottom and its right
    // edge 5 pixels in. The check above adds 1 because QRect::right() is the last column inside
    // the rectangle.
    EXPECT_EQ(dialog.control(2)->y(), dialog.height() - 35);
    ASSERT_EQ(copy(), std::optional<bool>(true));
    std::optional<QByteArray> bytes = ReadClipboard("image/gif");
    ASSERT_TRUE(bytes);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files' bytes on a mismatch.
    EXPECT_TRUE(bytes->toStdString() == ReadFile("gif/large.gif"));

    // The next small GIF brings the window back to its least size.
    dialog.ShareGif("gif/a.gif");
    // The size is read at once, so the window must have shrunk by the time ShareGif returns.
    EXPECT_EQ(dialog.width(), CShareDlg::kWidth);
    EXPECT_EQ(dialog.height(), CShareDlg::kHeight);
}

TEST_F(ShareDlgTest, CloseButtonsHideTheDialogAndEnterDoesNothing) {
    // Both ids must close the window. Sharing again at the top of each round also shows that a
    // window hidden this way can be reopened.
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

namespace vp {
namespace {

// The window and its page in both languages, each window made after the language is chosen.
TEST_F(ShareDlgTest, TheWindowAndItsPageSpeakTheProgramsLanguage) {
    // Restores Chinese from a destructor, so it also happens when an ASSERT leaves the test early.
    // The other tests compare captions with Chinese text and would fail if English stayed
    // installed.
    struct ChineseAfterwards {
        ~ChineseAfterwards() { InstallTranslations(Language::Chinese); }
    } restore;
    const struct {
        Language language;
        std::string title, copy, close, pageTitle, size;
    } cases[] = {
        {Language::English, "Vorplex - Share", "Copy for chat", "Close", "GIF viewer",
         "Original size 40 × 30"},
        {Language::Chinese, "Vorplex 分享", "复制为QQ表情", "关闭", "动图查看", "原尺寸 40 × 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        InstallTranslations(c.language);
        // A new window for each language instead of the fixture's dialog, which was created in
        // SetUp before any language was chosen here.
        CShareDlg window("Vorplex");
        window.create();
        window.ShareGif("gif/a.gif");
        EXPECT_EQ(window.text(), c.title);
        EXPECT_EQ(window.bar(CShareDlg::kCopyButton).text(), c.copy);
        EXPECT_EQ(window.bar(kIdCancel).text(), c.close);
        CHtmlCtrl& browser = *window.sharePage()->browser;
        const std::optional<PictureLayout> shown =
            layoutOf(browser, SharedPictureUrl(dir.file("gif/a.gif")));
        ASSERT_TRUE(shown);
        // The size line belongs to the page, not the window, so this shows that the page's text
        // was written in the chosen language as well.
        EXPECT_EQ(shown->sizeText, c.size);
        CPageTab& tab = window.tabs().tab;
        EXPECT_TRUE(WaitFor([&] { return tab.page(0)->title == c.pageTitle; }));
        window.close();
    }
}

} // namespace
} // namespace vp
