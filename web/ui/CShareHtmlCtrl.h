// The browser of a share page: a CHtmlCtrl that shows only the viewer page it was given and
// copies the GIF it shows for pasting into a chat (command 32784). Any other address the page
// would open goes to the user's browser when it is a web address and nowhere otherwise. The copy
// needs an element "onlyimg" that is an image or lies inside one, and then copies the bytes of
// the GIF file the page was made for, never a file the page names. Once the viewer page is up,
// a further GIF only changes the picture in it (no new page load), and the copy knows without
// asking the page that "onlyimg" is the page's image as long as no script but its own ran there
// since. Owned by its HTML_PAGE; user-interface thread only.
#pragma once

#include "platform/ShownText.h"
#include "web/ui/CHtmlCtrl.h"
#include "web/ui/ShareScheme.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vp {

class CShareHtmlCtrl : public CHtmlCtrl {
public:
    static constexpr int kCopyCommand = 32784;

    explicit CShareHtmlCtrl(QWidget* parent = nullptr);
    // A text of the viewer page in the program's language (SharePage's ShowText).
    static std::string pageText(const ShownText& text);
    ~CShareHtmlCtrl() override;

    // Opens the viewer page written to `pagePath` (absolute) for the GIF at `gifPath` (absolute);
    // only these two files are served to the page. An empty `pagePath` shows an empty page.
    // Once the page is up, a further GIF is put into it in place of the picture shown.
    void ShowViewer(const std::string& pagePath, const std::string& gifPath);
    const std::string& viewerUrl() const { return m_viewerUrl; }
    // True once the viewer page has loaded and is still the document shown.
    bool viewerShown() const { return m_viewerShown; }
    // True while the copy knows without asking the page that "onlyimg" is its image.
    bool pictureKnown() const { return m_imageKnown && m_knownAfterScripts == scriptsRun(); }

    void onCommand(int id) override;

    // Called when a copy has ended: true when the clipboard now holds the picture. The lookup
    // runs in the page, so this comes after onCommand has returned.
    std::function<void(bool copied)> onCopied;
    // Copies the picture; `done` (when given) and then onCopied are told the outcome.
    void copyPicture(std::function<void(bool copied)> done = {});

private:
    bool followNavigation(const std::string& url, bool mainFrame);
    void watchLoads();
    void loadViewer();
    void swapPicture();
    void finishCopy(bool isImage, const std::function<void(bool copied)>& done);

    // False from the start of the destructor: the page, deleted after this class's members, ends
    // the scripts still running with empty results, and their callbacks must then do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::string m_viewerUrl;
    std::string m_pagePath;
    std::string m_gifPath;
    ShareRequestFilter m_requests;
    bool m_watching = false;
    bool m_viewerShown = false;
    // "onlyimg" is known to be the page's image while the page has run no script since
    // m_knownAfterScripts of them had run.
    bool m_imageKnown = false;
    uint64_t m_knownAfterScripts = 0;
};

} // namespace vp
