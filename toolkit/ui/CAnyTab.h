// A 30-pixel strip of tabs over pages that are child windows: tabs share the width up to 120
// pixels each, light up under the pointer and may carry a close box; closing the last page asks
// for a new one through a hook. CPageTab shows and hides the page windows. Owned by its dialog;
// user-interface thread only.
#pragma once

#include "platform/Window.h"
#include "toolkit/ui/AnyTabPage.h"

#include <memory>
#include <string>
#include <vector>

namespace vp {

class CAnyTab : public Window {
public:
    enum class ShowCommand { Hide, Show };

    explicit CAnyTab(QWidget* parent = nullptr);
    ~CAnyTab() override;

    // Takes ownership of `page`, sets its title and flags, appends and selects it. False (and
    // `page` stays the caller's) when the page is already in the strip.
    bool addPage(ANY_TAB_PAGE* page, const std::string& title, uint8_t flag, uint8_t closable);
    // Deletes page `index` and selects its left neighbour (or the first page left). False when out
    // of range.
    bool removePage(int index);
    // Hides the selected page, shows page `index` and repaints. False when out of range.
    bool selectPage(int index);
    int findPageByWindow(const QWidget* window) const; // -1 when none
    int findPageByName(const std::string& name) const; // -1 when none
    // Deletes every page; nothing is selected afterwards.
    void removeAllPages();

    int pageCount() const { return static_cast<int>(m_pages.size()); }
    ANY_TAB_PAGE* page(int index) const;
    int selectedIndex() const { return m_selected; }
    int hoveredIndex() const { return m_hovered; }
    int pressedCloseIndex() const { return m_pressedClose; }
    int tabWidth() const { return m_tabWidth; }
    bool drawTabs = true;

    // Moves the strip to (left, top), 30 pixels high, and every page window below it.
    void layout(int left, int top, int right, int bottom);

    // Paints the strip into `image` (of the strip's size).
    void paintStrip(QImage& image) const;

    void onCommand(int id) override; // an id below the page count selects that page

protected:
    // Shows or hides the page's window; nothing here.
    virtual void showPage(int /*index*/, ShowCommand /*command*/) {}
    // Called with "new page" after the last page was closed by its close box; nothing here.
    virtual void onNewPage(const std::string& /*title*/) {}

    void onPaint(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void recalcLayout();
    int closeStateOf(int index) const;

    std::vector<std::unique_ptr<ANY_TAB_PAGE>> m_pages;
    int m_selected = -1;
    int m_hovered = -1;
    int m_pressedClose = -1;
    bool m_overClose = false;
    int m_tabWidth = 1;
};

} // namespace vp
