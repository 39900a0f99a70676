// The browser of a share page: a CHtmlCtrl that shows only the viewer page it was given and
// copies the GIF it shows for pasting into a chat (command 32784). Any other address the page
// would open goes to the user's browser when it is a web address and nowhere otherwise. The copy
// needs an element "onlyimg" that is an image or lies inside one, and then copies the bytes of
// the GIF file the page was made for, never a file the page names. Owned by its HTML_PAGE;
// user-interface thread only.
#pragma once

#include "web/ui/CHtmlCtrl.h"
#include "web/ui/ShareScheme.h"

#include <functional>
#include <string>

namespace vp {

class CShareHtmlCtrl : public CHtmlCtrl {
public:
    static constexpr int kCopyCommand = 32784;

    explicit CShareHtmlCtrl(QWidget* parent = nullptr);

    // Opens the viewer page written to `pagePath` (absolute) for the GIF at `gifPath` (absolute);
    // only these two files are served to the page. An empty `pagePath` shows an empty page.
    void ShowViewer(const std::string& pagePath, const std::string& gifPath);
    const std::string& viewerUrl() const { return m_viewerUrl; }

    void onCommand(int id) override;

    // Called when a copy has ended: true when the clipboard now holds the picture. The lookup
    // runs in the page, so this comes after onCommand has returned.
    std::function<void(bool copied)> onCopied;
    // Copies the picture; `done` (when given) and then onCopied are told the outcome.
    void copyPicture(std::function<void(bool copied)> done = {});

private:
    bool followNavigation(const std::string& url, bool mainFrame);

    std::string m_viewerUrl;
    std::string m_gifPath;
    ShareRequestFilter m_requests;
};

} // namespace vp
