// The browser of a share page: a CHtmlCtrl that also copies the page's picture for pasting into a
// chat (command 32784). The picture is the element "onlyimg", which must be an image or lie
// inside one; anything else leaves the clipboard alone. Owned by its HTML_PAGE; user-interface
// thread only.
#pragma once

#include "web/ui/CHtmlCtrl.h"

#include <functional>

namespace vp {

class CShareHtmlCtrl : public CHtmlCtrl {
public:
    static constexpr int kCopyCommand = 32784;

    using CHtmlCtrl::CHtmlCtrl;

    void onCommand(int id) override;

    // Called when a copy has ended: true when the clipboard now holds the picture. The lookup
    // runs in the page, so this comes after onCommand has returned.
    std::function<void(bool copied)> onCopied;

private:
    void copyPicture();
};

} // namespace vp
