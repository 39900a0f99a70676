// The gallery window: every dark control of the toolkit in each of its states (buttons normal,
// hovered and disabled, labels, progress, sprites, icons, overlays, tabs with close boxes, a live
// tooltip), for looking at the look. Owned by main; user-interface thread only.
#pragma once

#include "platform/Dialog.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CTabDlg.h"

#include <memory>
#include <vector>

namespace vp {

class CStaticBar;

class GalleryDlg : public Dialog {
public:
    GalleryDlg();
    ~GalleryDlg() override;

    // The bar whose tooltip the gallery opens by putting the pointer on it.
    CStaticBar* tooltipBar() const { return m_tooltipBar; }
    // Shows the close boxes' hovered and pressed looks, as a user would see them.
    void hoverCloseBox();

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void onPaint(QPainter& painter) override;

private:
    CStaticBar* addBar(int left, int top, int width, int height, const char* caption);
    void heading(int left, int top, const char* caption);

    CNanoWnd m_buttonOverlay;
    CNanoWnd m_labelOverlay;
    CTabDlg* m_tabs = nullptr;
    CTabDlg* m_narrowTabs = nullptr;
    CStaticBar* m_tooltipBar = nullptr;
    int m_clicks = 0;
};

} // namespace vp
