#include "web/ui/CShareHtmlCtrl.h"

#include "platform/DesktopServices.h"
#include "web/SharePage.h"
#include "web/ui/GifClipboard.h"

#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>

namespace vp {

namespace {

// True when the element "onlyimg" (by id, else by name) is an image or lies inside one.
constexpr const char* kFindPictureScript =
    "(function(){"
    "var e=document.getElementById('onlyimg')||document.getElementsByName('onlyimg')[0];"
    "for(var n=e;n;n=n.parentElement){"
    "if(n.tagName==='img'||n.tagName==='IMG')return true;}"
    "return false;})()";

} // namespace

CShareHtmlCtrl::CShareHtmlCtrl(QWidget* parent) : CHtmlCtrl(parent) {
    navigationFilter = [this](const std::string& url, bool mainFrame) {
        return followNavigation(url, mainFrame);
    };
}

void CShareHtmlCtrl::ShowViewer(const std::string& pagePath, const std::string& gifPath) {
    m_gifPath = gifPath;
    ServeShareFiles(pagePath, gifPath);
    InstallShareScheme(page()->profile());
    page()->setUrlRequestInterceptor(&m_requests);
    // Without a page the old one must not stay on show: an empty page takes its place.
    m_viewerUrl = pagePath.empty() ? "about:blank" : ShareSchemeUrl(pagePath);
    Navigate(m_viewerUrl);
}

bool CShareHtmlCtrl::followNavigation(const std::string& url, bool mainFrame) {
    switch (DecideViewerNavigation(url, m_viewerUrl, mainFrame)) {
    case ViewerNavigation::Show:
        return true;
    case ViewerNavigation::OpenOutside:
        desktopServices().openUrl(url);
        return false;
    case ViewerNavigation::Refuse:
        return false;
    }
    return false;
}

void CShareHtmlCtrl::onCommand(int id) {
    if (id == kCopyCommand)
        copyPicture();
    else
        CHtmlCtrl::onCommand(id);
}

void CShareHtmlCtrl::copyPicture(std::function<void(bool copied)> done) {
    if (browser() == nullptr) {
        if (done)
            done(false); // nothing was ever shown
        if (onCopied)
            onCopied(false);
        return;
    }
    QPointer<CShareHtmlCtrl> self(this);
    runScript(kFindPictureScript, [self, done](const QVariant& result) {
        if (!self)
            return;
        bool copied = result.typeId() == QMetaType::Bool && result.toBool() &&
                      CopyGifToClipboard(self->m_gifPath);
        if (done)
            done(copied);
        if (self && self->onCopied)
            self->onCopied(copied);
    });
}

} // namespace vp
