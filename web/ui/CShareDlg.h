// The share window: one GIF of the user's in an embedded browser, and a button that copies it to
// the clipboard for pasting into a chat. One per process, created hidden and shown again for
// every GIF a tile shares; pages that the browser opens itself appear as further tabs.
// Owned by the program's set-up; user-interface thread only.
#pragma once

#include "library/GifSharer.h"
#include "platform/ClockTimer.h"
#include "platform/Dialog.h"
#include "platform/ShownText.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CTabDlg.h"
#include "web/ui/CHtmlCtrl.h"
#include "web/ui/HTML_PAGE.h"

#include <string>

namespace vp {

class CShareDlg : public Dialog, public GifSharer, private BrowserOwner {
public:
    static constexpr int kTemplateId = 155;
    static constexpr int kCloseButton = 1006;
    static constexpr int kCopyButton = 1009;
    // The window's least size; a larger GIF makes it as large as the screen allows.
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 540;
    static constexpr const char* kSharePageName = "share";
    static constexpr const char* kPageFile = "temp/Upload.htm";
    static constexpr const char* kCopyCaption = VP_TRANSLATE_NOOP("Web", "复制为QQ表情");
    // How long the copy button says what came of a copy before its caption returns.
    static constexpr int kCopyResultMs = 1500;

    // `displayName` is the product's display name, shown in the title and the top band.
    explicit CShareDlg(const std::string& displayName, QWidget* parent = nullptr);
    ~CShareDlg() override;

    // Sizes the dialog for the GIF (see fitToPicture), centres it, shows the GIF, brings the
    // dialog to the top and shows it.
    void ShareGif(const std::string& gifPath) override;
    // Writes the viewer page for the GIF and opens it on the "share" page (made on first use);
    // once that page is up, a further GIF only changes the picture in it.
    void ShowGif(const std::string& path);
    // Starts the browser engine and puts the viewer page, without a picture, on the "share" page
    // while the dialog stays hidden, so that the first ShowGif only changes the picture. Does
    // nothing once the page exists.
    void WarmUp();
    // True once the viewer page is up on the "share" page.
    bool warmedUp() const;

    const std::string& gifPath() const { return m_gifPath; }
    CTabDlg& tabs() { return *m_tabs; }
    HTML_PAGE* sharePage() const;
    CStaticBar& bar(int id); // the bar of button 1006, 2 or 1009

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void onPaint(QPainter& painter) override;

private:
    HTML_PAGE* addPage(const std::string& name);
    // The least size, or larger for a GIF whose picture would not fit, up to the screen's
    // available area; the page scales down what still does not fit.
    void fitToPicture(const std::string& gifFullPath);
    void layoutControls();
    // "<name> 分享": the window's title and its message boxes'.
    std::string windowTitle() const;
    void copyAsEmoticon();
    // "已复制" (or "复制失败") on the copy button for a moment.
    void showCopyResult(bool copied);
    // A new window of a page opens inside a tab of its own; a page's title names its tab.
    CHtmlCtrl* browserForNewWindow(CHtmlCtrl& from) override;
    void browserTitleChanged(CHtmlCtrl& from, const std::string& title) override;

    std::string m_displayName;
    std::string m_gifPath;
    CTabDlg* m_tabs = nullptr;
    CNanoWnd m_close;
    CNanoWnd m_cancel;
    CNanoWnd m_copy;
    ClockTimer m_copyCaptionBack; // puts the copy button's caption back after a copy's result
};

} // namespace vp
