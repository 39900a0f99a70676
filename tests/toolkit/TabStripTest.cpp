#include "tests/support/WindowHarness.h"
#include "toolkit/ui/CPageTab.h"
#include "toolkit/ui/CTabDlg.h"
#include "toolkit/ui/ControlLayout.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp {
namespace {

using testing::WindowHarness;

constexpr QRgb kSelected = 0x82A831, kHovered = 0xA8DE34, kNormal = 0x546637;
constexpr QRgb kCloseNormal = 0x839AAC, kCloseHover = 0xFFFFFF, kClosePressed = 0xE79599;

// A strip that records the new-page hook.
class HookedTab : public CPageTab {
public:
    using CPageTab::CPageTab;
    std::vector<std::string> newPages;

protected:
    void onNewPage(const std::string& title) override { newPages.push_back(title); }
};

struct TabFixture : ::testing::Test {
    WindowHarness harness;
    QWidget dialog;
    HookedTab tab{&dialog};
    QWidget pageA{&dialog}, pageB{&dialog}, pageC{&dialog};

    TabFixture() {
        for (QWidget* page : {&pageA, &pageB, &pageC}) {
            page->hide(); // shown when selected
        }
    }

    ANY_TAB_PAGE* add(QWidget& window, const std::string& title, uint8_t closable = 1,
                      const std::string& name = {}) {
        auto* page = new ANY_TAB_PAGE;
        page->page = &window;
        page->name = name;
        EXPECT_TRUE(tab.addPage(page, title, 1, closable));
        return page;
    }
    void show(int width = 282) {
        dialog.resize(width, 300);
        tab.layout(0, 0, width, 300);
        ASSERT_TRUE(WindowHarness::showAndExpose(&dialog));
    }
    QRgb at(int x, int y) { return WindowHarness::pixel(WindowHarness::grab(&tab), x, y); }
    // The middle of the close box's cross on tab `index`.
    QPoint closeCentre(int index) {
        const Rect box = tabstrip::closeBoxRect(index, tab.tabWidth());
        return {box.left + 8, box.top + 8};
    }
};

TEST_F(TabFixture, AddSelectRemoveAndFind) {
    EXPECT_EQ(tab.selectedIndex(), -1);
    ANY_TAB_PAGE* a = add(pageA, "我的作品", 0, "library");
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_EQ(a->closable, 0);
    EXPECT_EQ(a->title, "我的作品");
    add(pageB, "b");
    add(pageC, "c", 1, "share");
    show();
    EXPECT_EQ(tab.selectedIndex(), 2);
    EXPECT_TRUE(pageC.isVisible());
    EXPECT_FALSE(pageA.isVisible());
    EXPECT_FALSE(tab.addPage(a, "again", 1, 1)); // already there
    EXPECT_EQ(tab.pageCount(), 3);
    EXPECT_EQ(tab.findPageByName("share"), 2);
    EXPECT_EQ(tab.findPageByName("Share"), -1);
    EXPECT_EQ(tab.findPageByWindow(&pageB), 1);
    EXPECT_EQ(tab.findPageByWindow(&dialog), -1);

    EXPECT_TRUE(tab.selectPage(2)); // already selected
    EXPECT_FALSE(tab.selectPage(3));
    EXPECT_FALSE(tab.selectPage(-1));
    tab.onCommand(0); // a command below the page count selects that page
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_TRUE(pageA.isVisible());
    EXPECT_FALSE(pageC.isVisible());

    EXPECT_TRUE(tab.removePage(2)); // selects index - 1
    EXPECT_EQ(tab.selectedIndex(), 1);
    EXPECT_TRUE(pageB.isVisible());
    EXPECT_TRUE(tab.removePage(0)); // then the first page left
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_EQ(tab.page(0)->title, "b");
    EXPECT_FALSE(tab.removePage(1));
    EXPECT_TRUE(tab.removePage(0));
    EXPECT_EQ(tab.selectedIndex(), -1);
    EXPECT_FALSE(pageB.isVisible());   // a removed page's window does not stay on show
    EXPECT_TRUE(tab.newPages.empty()); // only the close box asks for a new page
}

TEST_F(TabFixture, RemoveAllThenAddShowsTheNewPage) {
    add(pageA, "a");
    show();
    tab.removeAllPages();
    EXPECT_EQ(tab.pageCount(), 0);
    EXPECT_EQ(tab.selectedIndex(), -1);
    EXPECT_FALSE(pageA.isVisible()); // the page on show went with the pages
    add(pageB, "b");
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_TRUE(pageB.isVisible());
}

TEST_F(TabFixture, RemovingAnotherPageLeavesOnlyTheNewSelectionOnShow) {
    add(pageA, "a");
    add(pageB, "b");
    add(pageC, "c");
    show();
    ASSERT_EQ(tab.selectedIndex(), 2);
    EXPECT_TRUE(tab.removePage(0)); // selection starts again from none, then index - 1 is none
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_TRUE(pageB.isVisible());
    EXPECT_FALSE(pageC.isVisible());
}

TEST_F(TabFixture, LayoutPlacesStripAndPages) {
    add(pageA, "a");
    add(pageB, "b");
    show(282);
    EXPECT_EQ(tab.tabWidth(), 120);
    tab.layout(5, 60, 235, 520);
    EXPECT_EQ(tab.geometry(), QRect(5, 60, 230, 30));
    EXPECT_EQ(pageA.geometry(), QRect(5, 91, 230, 429));
    EXPECT_EQ(tab.tabWidth(), 94);
}

TEST_F(TabFixture, PaintsTabColoursLineAndCloseBoxStates) {
    add(pageA, "", 0);
    add(pageB, "");
    show(282); // tab width 120; B selected
    QImage image = WindowHarness::grab(&tab);
    EXPECT_EQ(WindowHarness::pixel(image, 1, 10), 0x272727u);   // left margin
    EXPECT_EQ(WindowHarness::pixel(image, 1, 29), 0x646464u);   // the bottom line
    EXPECT_EQ(WindowHarness::pixel(image, 5, 29), 0x646464u);   // under an unselected tab
    EXPECT_EQ(WindowHarness::pixel(image, 125, 29), kSelected); // the selected tab covers it
    EXPECT_EQ(WindowHarness::pixel(image, 5, 2), kNormal);
    EXPECT_EQ(WindowHarness::pixel(image, 122, 10), 0x272727u); // the gap between tabs
    EXPECT_EQ(WindowHarness::pixel(image, 125, 2), kSelected);
    EXPECT_EQ(WindowHarness::pixel(image, 250, 10), 0x272727u); // right of the last tab
    const QPoint cross = closeCentre(1);
    EXPECT_EQ(WindowHarness::pixel(image, cross.x(), cross.y()), kCloseNormal);
    const QPoint noCross = closeCentre(0);
    EXPECT_EQ(WindowHarness::pixel(image, noCross.x(), noCross.y()), kNormal); // not closable

    harness.move(&tab, QPoint(20, 15)); // hover the unselected tab
    EXPECT_EQ(tab.hoveredIndex(), 0);
    EXPECT_EQ(at(5, 2), kHovered);
    harness.move(&tab, cross); // over the close box of the selected tab
    EXPECT_EQ(tab.hoveredIndex(), 1);
    EXPECT_EQ(at(5, 2), kNormal);
    EXPECT_EQ(at(cross.x(), cross.y()), kCloseHover);
    harness.press(&tab, cross);
    EXPECT_EQ(tab.pressedCloseIndex(), 1);
    EXPECT_EQ(at(cross.x(), cross.y()), kClosePressed);
    harness.release(&tab, QPoint(20, 15)); // released elsewhere: nothing closes
    EXPECT_EQ(tab.pageCount(), 2);
    EXPECT_EQ(tab.pressedCloseIndex(), -1);
    harness.leave();
    EXPECT_EQ(tab.hoveredIndex(), -1);
    EXPECT_EQ(at(5, 2), kNormal);
}

TEST_F(TabFixture, ClickingATabSelectsIt) {
    add(pageA, "a");
    add(pageB, "b");
    show();
    harness.click(&tab, QPoint(30, 15));
    EXPECT_EQ(tab.selectedIndex(), 0);
    EXPECT_TRUE(pageA.isVisible());
    EXPECT_FALSE(pageB.isVisible());
    harness.click(&tab, QPoint(30, 31)); // below the strip's tabs
    EXPECT_EQ(tab.selectedIndex(), 0);
}

TEST_F(TabFixture, ClosingTheLastClosablePageAsksOnceForANewPage) {
    add(pageA, "a");
    add(pageB, "b");
    show();
    harness.click(&tab, closeCentre(0)); // the unselected tab's box: it is selected, then closed
    EXPECT_EQ(tab.pageCount(), 1);
    EXPECT_EQ(tab.page(0)->title, "b");
    EXPECT_TRUE(tab.newPages.empty());
    harness.click(&tab, closeCentre(0));
    EXPECT_EQ(tab.pageCount(), 0);
    EXPECT_EQ(tab.selectedIndex(), -1);
    EXPECT_EQ(tab.newPages, std::vector<std::string>{"new page"});
    EXPECT_EQ(tab.tabWidth(), 1);
}

// Whether anything but the tab colour is painted in the title box of tab 0.
bool titleDrawn(CAnyTab& tab) {
    const QImage image = WindowHarness::grab(&tab);
    const Rect box = tabstrip::titleBox(0, tab.tabWidth(), true);
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (WindowHarness::pixel(image, x, y) != kSelected) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(TabFixture, ATabNarrowerThan59PixelsShowsNoTitle) {
    add(pageA, "我的作品", 0);
    show(101); // one tab of 59 pixels: limit 4
    ASSERT_EQ(tab.tabWidth(), 59);
    EXPECT_TRUE(titleDrawn(tab));
    dialog.resize(100, 300);
    tab.layout(0, 0, 100, 300);
    ASSERT_EQ(tab.tabWidth(), 58);
    EXPECT_FALSE(titleDrawn(tab));
}

TEST(TabDlg, StripFillsTheDialogBelowTheTopOffset) {
    WindowHarness harness;
    QWidget panel;
    CTabDlg tabs(&panel);
    tabs.topOffset = 10;
    tabs.bottomMargin = 20;
    tabs.create();
    QWidget page(&tabs);
    auto* entry = new ANY_TAB_PAGE;
    entry->page = &page;
    tabs.tab.addPage(entry, "我的作品", 1, 0);
    tabs.setGeometry(0, 60, 230, 460);
    ASSERT_TRUE(WindowHarness::showAndExpose(&panel));
    EXPECT_EQ(tabs.tab.geometry(), QRect(0, 10, 230, 30));
    EXPECT_EQ(page.geometry(), QRect(0, 41, 230, 460 - 20 - 10 - 31));
    EXPECT_TRUE(page.isVisible());
    tabs.onCommand(2); // Esc does not close it
    EXPECT_TRUE(tabs.isVisible());
    const QImage image = WindowHarness::grab(&tabs);
    EXPECT_EQ(WindowHarness::pixel(image, 5, 5), 0x272727u);
}

} // namespace
} // namespace vp
