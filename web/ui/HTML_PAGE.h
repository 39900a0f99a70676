// One page of the share dialog's tab strip: a tab page with its own browser. The page named
// "share" shows the GIF; pages a browser opens itself have no name. Owned by the tab strip, and
// owns its browser; user-interface thread only.
#pragma once

#include "toolkit/ui/AnyTabPage.h"
#include "web/ui/CShareHtmlCtrl.h"

#include <QPointer>

namespace vp {

struct HTML_PAGE : ANY_TAB_PAGE {
    ~HTML_PAGE() override { delete browser.data(); }

    QPointer<CShareHtmlCtrl> browser; // also the page window
};

} // namespace vp
