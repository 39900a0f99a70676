#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/web/ui/BrowserTestSupport.h"
#include "web/SharePage.h"
#include "web/ui/CHtmlCtrl.h"

#include <QApplication>
#include <QMenu>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <vector>

namespace vp {
namespace {

using testing::Evaluate;
using testing::WaitFor;
using testing::WaitForScript;

// A window that owns browsers and records their reports; new windows open in a browser of its
// own when it has one ready.
class Owner : public Window, public BrowserOwner {
public:
    std::vector<std::string> titles;
    std::vector<CHtmlCtrl*> titleSenders;
    int newWindows = 0;
    CHtmlCtrl* nextBrowser = nullptr;

    void browserTitleChanged(CHtmlCtrl& from, const std::string& title) override {
        titleSenders.push_back(&from);
        titles.push_back(title);
    }
    CHtmlCtrl* browserForNewWindow(CHtmlCtrl& /*from*/) override {
        ++newWindows;
        return nextBrowser;
    }
};

class HtmlCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.resize(400, 300);
        browser = new CHtmlCtrl;
        browser->Create(Rect::fromSize(0, 0, 400, 300), &owner, 1000);
        browser->owner = &owner;
        owner.show();
    }

    // Served over loopback HTTP, as the launcher page is: local pages may not open one another.
    std::string page(const std::string& name, const std::string& html) {
        server.setRoute("/" + name, {200, html, {"Content-Type: text/html; charset=utf-8"}});
        return server.url("/" + name);
    }
    bool sawTitle(const std::string& title) const {
        return std::find(owner.titles.begin(), owner.titles.end(), title) != owner.titles.end();
    }

    testing::TempDir dir;
    testing::LoopbackHttpServer server;
    Owner owner;
    CHtmlCtrl* browser = nullptr;
};

TEST_F(HtmlCtrlTest, ReportsTitlesToItsOwnerAndKeepsTheAddressAndTitle) {
    std::string url = page("one.htm", "<html><head><title>One</title></head><body>1</body></html>");
    browser->Navigate(url);
    EXPECT_EQ(browser->address(), url);
    ASSERT_TRUE(WaitFor([&] { return sawTitle("One"); }));
    EXPECT_EQ(owner.titleSenders.back(), browser);
    EXPECT_EQ(browser->title(), "One");
    // The page's own later title change is reported too.
    Evaluate(*browser, "document.title = 'Two'");
    ASSERT_TRUE(WaitFor([&] { return sawTitle("Two"); }));
    EXPECT_EQ(browser->title(), "Two");
    // Script errors of the page are swallowed from the first load on.
    EXPECT_TRUE(WaitForScript(*browser, "typeof fnOnError === 'function' && "
                                        "window.onerror === fnOnError && fnOnError() === true"));
}

TEST_F(HtmlCtrlTest, AddressFollowsNavigationsThePageBegins) {
    std::string second = page("second.htm", "<html><head><title>Second</title></head></html>");
    std::string first = page("first.htm", "<html><head><title>First</title></head><body>"
                                          "<a id='go' href='second.htm'>go</a></body></html>");
    browser->Navigate(first);
    ASSERT_TRUE(WaitFor([&] { return sawTitle("First"); }));
    Evaluate(*browser, "document.getElementById('go').click()");
    ASSERT_TRUE(WaitFor([&] { return sawTitle("Second"); }));
    EXPECT_EQ(browser->address(), second);
}

// The page learns of the right click (its contextmenu event sets the title), and no menu of the
// browser opens, now or once the engine has had time to answer.
TEST_F(HtmlCtrlTest, RightClickShowsNoContextMenu) {
    // A local page: it opens nothing else, and it is ready for input as soon as it is loaded.
    testing::WriteFile("menu.htm", "<html><head><title>Ready</title></head>"
                                   "<body style='height:100%'><script>"
                                   "document.addEventListener('contextmenu', function() {"
                                   "document.title = 'Clicked'; });</script></body></html>");
    browser->Navigate(FileUrl(dir.file("menu.htm")));
    ASSERT_TRUE(WaitFor([&] { return sawTitle("Ready"); }));
    QWidget* target = browser->browser()->focusProxy();
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::RightButton, {}, QPoint(100, 100));
    ASSERT_TRUE(WaitFor([&] { return sawTitle("Clicked"); }));
    auto menuOpen = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(window) && window->isVisible())
                return true;
        return false;
    };
    EXPECT_FALSE(WaitFor(menuOpen, 1500));
}

TEST_F(HtmlCtrlTest, NewWindowIsAskedOfTheOwnerAndOpensInTheBrowserItGives) {
    CHtmlCtrl target;
    target.Create(Rect::fromSize(0, 0, 200, 100), &owner, 1001);
    target.owner = &owner;
    owner.nextBrowser = &target;
    std::string child = page("child.htm", "<html><head><title>Child</title></head></html>");
    browser->Navigate(page("opener.htm", "<html><head><title>Opener</title></head></html>"));
    ASSERT_TRUE(WaitFor([&] { return sawTitle("Opener"); }));
    Evaluate(*browser, "window.open('child.htm'); true");
    ASSERT_TRUE(WaitFor([&] { return target.title() == "Child"; }));
    EXPECT_EQ(owner.newWindows, 1);
    EXPECT_EQ(target.address(), child);
}

TEST_F(HtmlCtrlTest, WithoutOwnerNothingIsSentAndNoWindowOpens) {
    browser->owner = nullptr;
    browser->Navigate(page("alone.htm", "<html><head><title>Alone</title></head></html>"));
    ASSERT_TRUE(WaitFor([&] { return browser->title() == "Alone"; }));
    ASSERT_TRUE(Evaluate(*browser, "window.open('alone.htm'); document.title = 'Still alone'"));
    ASSERT_TRUE(WaitFor([&] { return browser->title() == "Still alone"; }));
    EXPECT_TRUE(owner.titles.empty());
    EXPECT_EQ(owner.newWindows, 0);
}

} // namespace
} // namespace vp
