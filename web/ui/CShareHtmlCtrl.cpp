#include "web/ui/CShareHtmlCtrl.h"

#include "platform/DesktopServices.h"
#include "platform/qt/Translations.h"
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

// Puts the picture at the (escaped, quote-free) address into "onlyimg": true when it was the
// page's image. The old picture goes at once, so the window never shows the previous GIF while the
// new one loads.
// The size line follows the picture; its text (PictureSizeText) holds no quote or backslash.
std::string swapPictureScript(const std::string& url, const std::string& sizeText) {
    return "(function(){var i=document.getElementById('onlyimg');"
           "if(!i||i.tagName!=='IMG')return false;"
           "i.removeAttribute('src');i.src='" +
           url +
           "';var s=document.getElementById('imgsize');"
           "if(s)s.textContent='" +
           sizeText + "';return true;})()";
}

} // namespace

std::string CShareHtmlCtrl::pageText(const ShownText& text) {
    return translatedText(text);
}

CShareHtmlCtrl::CShareHtmlCtrl(QWidget* parent) : CHtmlCtrl(parent) {
    navigationFilter = [this](const std::string& url, bool mainFrame) {
        return followNavigation(url, mainFrame);
    };
}

CShareHtmlCtrl::~CShareHtmlCtrl() {
    *m_alive = false;
}

void CShareHtmlCtrl::ShowViewer(const std::string& pagePath, const std::string& gifPath) {
    const bool samePage = !pagePath.empty() && pagePath == m_pagePath;
    m_gifPath = gifPath;
    m_pagePath = pagePath;
    ServeShareFiles(pagePath, gifPath);
    InstallShareScheme(page()->profile());
    page()->setUrlRequestInterceptor(&m_requests);
    watchLoads();
    if (samePage && m_viewerShown)
        swapPicture();
    else
        loadViewer();
}

void CShareHtmlCtrl::loadViewer() {
    // Without a page the old one must not stay on show: an empty page takes its place.
    m_viewerUrl = m_pagePath.empty() ? "about:blank" : ShareSchemeUrl(m_pagePath);
    m_viewerShown = false;
    m_imageKnown = false;
    Navigate(m_viewerUrl);
}

void CShareHtmlCtrl::swapPicture() {
    m_imageKnown = false;
    QPointer<CShareHtmlCtrl> self(this);
    const uint64_t swapScript = scriptsRun() + 1; // the count once this script is given
    runScript(swapPictureScript(SharedPictureUrl(m_gifPath),
                                PictureSizeTextOf(m_gifPath, &CShareHtmlCtrl::pageText)),
              [self, alive = m_alive, swapScript](const QVariant& result) {
                  if (!self || !*alive)
                      return;
                  if (result.typeId() == QMetaType::Bool && result.toBool()) {
                      // Known from here on, unless a script came after this one.
                      self->m_imageKnown = true;
                      self->m_knownAfterScripts = swapScript;
                  } else if (self->m_viewerShown) {
                      self->loadViewer(); // the page was not as it was written: a fresh one
                  }
              });
}

void CShareHtmlCtrl::watchLoads() {
    if (m_watching)
        return;
    m_watching = true;
    QObject::connect(page(), &QWebEnginePage::loadStarted, this, [this] {
        m_viewerShown = false;
        m_imageKnown = false;
    });
    QObject::connect(page(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // The page as written holds one image, "onlyimg".
        m_viewerShown =
            ok && !m_pagePath.empty() && page()->url().toEncoded().toStdString() == m_viewerUrl;
        m_imageKnown = m_viewerShown;
        m_knownAfterScripts = scriptsRun();
    });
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
        finishCopy(false, done); // nothing was ever shown
        return;
    }
    if (pictureKnown()) {
        finishCopy(true, done); // the page is as it was written or as its picture change left it
        return;
    }
    QPointer<CShareHtmlCtrl> self(this);
    runScript(kFindPictureScript, [self, alive = m_alive, done](const QVariant& result) {
        if (self && *alive)
            self->finishCopy(result.typeId() == QMetaType::Bool && result.toBool(), done);
    });
}

void CShareHtmlCtrl::finishCopy(bool isImage, const std::function<void(bool copied)>& done) {
    const bool copied = isImage && CopyGifToClipboard(m_gifPath);
    if (done)
        done(copied);
    if (onCopied)
        onCopied(copied);
}

} // namespace vp
