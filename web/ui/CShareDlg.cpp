/*
 * Runs a frameless share dialog whose tab strip holds browser pages, one of them showing the
 * current GIF. ShareGif drives the main path: it creates the dialog, fits it to the picture, has
 * ShowGif write the viewer page and hand it to the share page's browser, and then shows the
 * window. WarmUp prepares that same page in advance, without a picture. The tab strip exists only
 * once onInitDialog has run, so the entry points call create() first and the lookups check for
 * null. Copying may finish later than the click, and its outcome appears briefly as the copy
 * button's caption.
 */
#include "web/ui/CShareDlg.h"

#include "platform/Desktop.h"
#include "platform/DesktopServices.h"
#include "platform/Messages.h"
#include "platform/ProcessClock.h"
#include "platform/Resources.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "toolkit/ui/TextRenderer.h"
#include "web/SharePage.h"
#include "web/ui/CShareHtmlCtrl.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace vp {

namespace {

constexpr int kBandHeight = 30;
constexpr int kW = CShareDlg::kWidth;
constexpr int kH = CShareDlg::kHeight;
constexpr int kBottomRow = kH - 35; // where the template puts the buttons; moved with the size
constexpr const char* kNewWindowText = VP_TRANSLATE_NOOP("Web", "新窗口");

// These rectangles hold for the least size only; layoutControls computes them again for the actual
// size, so a change to an offset here has to be made there too.
DialogTemplate shareTemplate() {
    return {
        CShareDlg::kTemplateId,
        kW,
        kH,
        "",
        {
            {CShareDlg::kCloseButton, ControlKind::Static, "", Rect::fromSize(kW - 22, 2, 20, 20)},
            {kIdCancel, ControlKind::Static, translatedText("Web", "关闭"),
             Rect::fromSize(kW - 165, kBottomRow, 160, 30)},
            {CShareDlg::kCopyButton, ControlKind::Static,
             translatedText("Web", CShareDlg::kCopyCaption),
             Rect::fromSize(414, kBottomRow, 120, 30)},
        }};
}

} // namespace

CShareDlg::CShareDlg(const std::string& displayName, QWidget* parent)
    : Dialog(shareTemplate(), parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_displayName(displayName),
      m_copyCaptionBack([this] { m_copy.bar.setText(translatedText("Web", kCopyCaption)); }) {
    setEraseColour(kDarkBackground);
    setDragByClient(true);
}

// The tab strip is still null if the dialog was never created, hence the test.
CShareDlg::~CShareDlg() {
    // The pages and their browsers go before the overlays and the rest of the dialog.
    if (m_tabs)
        m_tabs->tab.removeAllPages();
}

void CShareDlg::onInitDialog() {
    setText(windowTitle());

    m_close.attachAsButton(*this, kCloseButton, "");
    m_close.bar.spriteColumns = 1;
    m_close.bar.iconImage = loadPngResource(166);
    m_close.bar.hasIcon = true;
    m_close.bar.fillColour = kDarkBackground;
    m_close.bar.hoverFillColour = kDarkBackground;

    m_cancel.attachAsButton(*this, kIdCancel, "");
    m_cancel.bar.tooltip = translatedText("Web", "关闭");
    m_copy.attachAsButton(*this, kCopyButton, "");
    m_copy.bar.tooltip =
        translatedText("Web", "设置当前动图为QQ聊天表情，在QQ聊天中可以直接粘贴使用");

    m_tabs = new CTabDlg(this);
    m_tabs->create();
    m_tabs->show();
    layoutControls();
}

// The buttons keep to the right and bottom edges; the tab strip fills the client area from below
// the top band to above the button row.
void CShareDlg::layoutControls() {
    const int w = width(), h = height(), bottomRow = h - 35;
    // Moves the template's control and the overlay drawn for it together, so that the two keep the
    // same rectangle.
    const auto place = [this](int id, CNanoWnd& overlay, const Rect& rect) {
        if (QWidget* shown = control(id))
            shown->setGeometry(rect.left, rect.top, rect.width(), rect.height());
        overlay.moveOverlay(rect.left, rect.top, rect.width(), rect.height());
    };
    place(kCloseButton, m_close, Rect::fromSize(w - 22, 2, 20, 20));
    place(kIdCancel, m_cancel, Rect::fromSize(w - 165, bottomRow, 160, 30));
    // Keeps the copy button's distance from the right edge: kW - 414 is 286, so it starts at 414
    // in a window 700 wide and at 614 in one 900 wide, just left of the cancel button.
    place(kCopyButton, m_copy, Rect::fromSize(w - (kW - 414), bottomRow, 120, 30));
    // At 700 by 540 the strip starts at y 31 and is 468 high, so it ends at 499, six pixels above
    // the button row at 505.
    m_tabs->setGeometry(1, kBandHeight + 1, w - 2, h - kBandHeight - 40 - 2);
}

// A GIF whose size cannot be read counts as 0 by 0 and gets the least size. An 800 by 600 picture
// needs a view of 802 by 681 (600, plus 41 for the margin, plus 40) and so a window of 804 by 753,
// if the screen has room.
void CShareDlg::fitToPicture(const std::string& gifFullPath) {
    int pictureWidth = 0, pictureHeight = 0;
    if (!ReadGifPictureSize(gifFullPath, pictureWidth, pictureHeight))
        pictureWidth = pictureHeight = 0;
    // What the view needs around the picture: the page's top margin (5 % of its width) and the
    // size line below it; the window adds its band, its button row and the tab strip's edges.
    const int viewWidth = pictureWidth + 2;
    // Adding 99 before dividing rounds the 5 % margin up, so the picture is never a pixel short of
    // room.
    const int viewHeight = pictureHeight + (viewWidth * 5 + 99) / 100 + 40;
    const int chromeWidth = 2, chromeHeight = kBandHeight + 40 + 2;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kW, kH);
    // The upper bound is raised to the least size because std::clamp needs its bounds in order; on
    // a screen 640 wide the window is still 700.
    const int w = std::clamp(viewWidth + chromeWidth, kW, std::max(kW, available.width()));
    const int h = std::clamp(viewHeight + chromeHeight, kH, std::max(kH, available.height()));
    resize(w, h);
    layoutControls();
    move(available.x() + (available.width() - w) / 2, available.y() + (available.height() - h) / 2);
}

// The dialog must be created before fitToPicture, which lays out the tab strip, and it is shown
// last, already at its final size and place.
void CShareDlg::ShareGif(const std::string& gifPath) {
    create();
    fitToPicture(ShareGifFullPath(gifPath));
    ShowGif(gifPath);
    show();
    raise();
    activateWindow();
}

void CShareDlg::ShowGif(const std::string& path) {
    create();
    m_gifPath = path;
    const std::string gifFile = ShareGifFullPath(path);
    std::string pageFile = ShareGifFullPath(kPageFile);
    std::string error;
    if (!WriteViewerPage(pageFile, gifFile, &error, &CShareHtmlCtrl::pageText)) {
        pageFile.clear(); // the page that is still there is another GIF's: none is shown
        desktopServices().showError(
            this, windowTitle(),
            translatedText(
                ShownText{"Web", VP_TRANSLATE_NOOP("Web", "无法显示动图：%1"), {error}}));
    }
    HTML_PAGE* page = sharePage();
    if (page == nullptr)
        page = addPage(kSharePageName);
    page->browser->ShowViewer(pageFile, gifFile);
    // Another tab may be in front, so the share page is selected each time.
    m_tabs->tab.selectPage(m_tabs->tab.findPageByWindow(page->browser));
}

void CShareDlg::WarmUp() {
    create();
    if (sharePage() != nullptr)
        return;
    // This is the same path that ShowGif uses: the browser swaps only the picture when the page
    // path is unchanged and the page is up, and loads the page afresh otherwise.
    const std::string pageFile = ShareGifFullPath(kPageFile);
    HTML_PAGE* page = addPage(kSharePageName);
    // A page that cannot be written now is written again, or reported, by ShowGif.
    if (WriteViewerPage(pageFile, "", nullptr, &CShareHtmlCtrl::pageText))
        page->browser->ShowViewer(pageFile, "");
    else
        page->browser->ShowViewer("", "");
}

bool CShareDlg::warmedUp() const {
    HTML_PAGE* page = sharePage();
    return page != nullptr && page->browser != nullptr && page->browser->viewerShown();
}

HTML_PAGE* CShareDlg::sharePage() const {
    if (!m_tabs)
        return nullptr;
    int index = m_tabs->tab.findPageByName(kSharePageName);
    return index < 0 ? nullptr : static_cast<HTML_PAGE*>(m_tabs->tab.page(index));
}

CStaticBar& CShareDlg::bar(int id) {
    return id == kCloseButton ? m_close.bar : id == kCopyButton ? m_copy.bar : m_cancel.bar;
}

// Adds a tab with a new browser, which starts at 1 by 1 and gets its real size from the layout
// call at the end. Only a page named kSharePageName is found by sharePage, so one added with an
// empty name never receives the GIF.
HTML_PAGE* CShareDlg::addPage(const std::string& name) {
    auto* page = new HTML_PAGE;
    auto* browser = new CShareHtmlCtrl;
    // A control id from the clock, as every page's browser needs one of its own.
    browser->Create(Rect::fromSize(0, 0, 1, 1), m_tabs,
                    static_cast<int>(tickCountMs() & 0x7FFFFFFF));
    browser->owner = this;
    page->browser = browser;
    page->page = browser;
    m_tabs->tab.addPage(page, "", 1, 1);
    page->name = name;
    m_tabs->tab.layout(0, m_tabs->topOffset, m_tabs->width(),
                       m_tabs->height() - m_tabs->bottomMargin);
    return page;
}

void CShareDlg::onCommand(int id) {
    switch (id) {
    case kCloseButton:
    case kIdCancel:
        endDialog(kIdOk);
        return;
    case kCopyButton:
        copyAsEmoticon();
        return;
    default:
        return; // Enter does nothing
    }
}

void CShareDlg::copyAsEmoticon() {
    HTML_PAGE* page = sharePage();
    if (page == nullptr || page->browser == nullptr)
        return;
    // The answer can come before copyPicture returns, when the browser already knows its picture,
    // or later from a script in the page. By then the dialog may be gone, so the callback checks a
    // guarded pointer.
    QPointer<CShareDlg> self(this);
    page->browser->copyPicture([self](bool copied) {
        if (self)
            self->showCopyResult(copied);
    });
}

void CShareDlg::showCopyResult(bool copied) {
    m_copy.bar.setText(copied ? translatedText("Web", "已复制")
                              : translatedText("Web", "复制失败"));
    m_copyCaptionBack.startOnce(kCopyResultMs);
}

std::string CShareDlg::windowTitle() const {
    return translatedText(ShownText{"Web", VP_TRANSLATE_NOOP("Web", "%1 分享"), {m_displayName}});
}

CHtmlCtrl* CShareDlg::browserForNewWindow(CHtmlCtrl& /*from*/) {
    HTML_PAGE* page = addPage("");
    page->browser->setText(translatedText("Web", kNewWindowText));
    return page->browser;
}

void CShareDlg::browserTitleChanged(CHtmlCtrl& from, const std::string& title) {
    if (!m_tabs)
        return;
    // A browser that has no page in the strip gives a negative index, and its title is dropped.
    int index = m_tabs->tab.findPageByWindow(&from);
    if (index >= 0) {
        m_tabs->tab.page(index)->title = title;
        m_tabs->tab.update();
    }
}

void CShareDlg::onPaint(QPainter& painter) {
    // The display name in the top band, in the look of the program's other dark windows.
    const TextStyle style{"微软雅黑", 16, 4, false, true, 0x83C02E, 3};
    // Taking 30 off the width keeps the name clear of the close button, whose left edge is at
    // width() - 22.
    DrawText(painter, m_displayName, style, 8, 0, width() - 30, kBandHeight);
}

} // namespace vp
