// A dark child dialog holding one CPageTab that fills it: the strip at the top offset, the pages
// below it down to the bottom margin. Owned by the dialog that shows pages in it; user-interface
// thread only.
#pragma once

#include "platform/Dialog.h"
#include "toolkit/ui/CPageTab.h"

namespace vp {

class CTabDlg : public Dialog {
public:
    static constexpr int kTemplateId = 154;
    static constexpr int kTabControlId = 1031;

    explicit CTabDlg(QWidget* parent);

    CPageTab tab;
    int topOffset = 0;
    int bottomMargin = 0;

    void onCommand(int id) override; // Enter and Esc do nothing

protected:
    void onInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace vp
