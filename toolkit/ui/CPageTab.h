// The tab strip whose pages are windows: selecting a page shows its window and gives it the focus,
// the previous one is hidden. Owned by its dialog; user-interface thread only.
#pragma once

#include "toolkit/ui/CAnyTab.h"

namespace vp {

class CPageTab : public CAnyTab {
public:
    using CAnyTab::CAnyTab;

protected:
    void showPage(int index, ShowCommand command) override;
};

} // namespace vp
