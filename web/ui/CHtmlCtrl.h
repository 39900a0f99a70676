// The program's embedded web browser: a child control that opens addresses, remembers the last
// navigation that began and the last title, tells its owner about new-window requests and title
// changes, swallows the scripts errors of every page it loads and never shows a context menu. The
// browser engine is started only when the control first needs it. Owned by its parent window;
// user-interface thread only.
#pragma once

#include "platform/Geometry.h"
#include "platform/Window.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

class QVariant;
class QWebEnginePage;
class QWebEngineView;

namespace vp {

class CHtmlCtrl;

// The window that owns browsers and hears what their pages do.
class BrowserOwner {
public:
    // A page of `from` opens a new window: the browser that is to show it, or null to refuse.
    virtual CHtmlCtrl* browserForNewWindow(CHtmlCtrl& from) = 0;
    // The title of the page in `from` changed.
    virtual void browserTitleChanged(CHtmlCtrl& from, const std::string& title) = 0;

protected:
    ~BrowserOwner() = default;
};

class CHtmlCtrl : public Window {
public:
    // Runs after every load so that script errors of the page are swallowed silently.
    static constexpr const char* kSwallowErrorsScript =
        "function fnOnError(){return true;}window.onerror=fnOnError;";

    explicit CHtmlCtrl(QWidget* parent = nullptr);
    ~CHtmlCtrl() override;

    // A visible child of `parent` in the rectangle, known by the control id.
    bool Create(const Rect& rect, QWidget* parent, int id);
    int controlId() const { return m_controlId; }

    // Opens the address (a URL, or a local path).
    void Navigate(const std::string& address);
    // The address of the last navigation that began; the last title and status text reported.
    const std::string& address() const { return m_address; }
    const std::string& title() const { return m_title; }
    const std::string& statusText() const { return m_statusText; }

    // Reports go to the owner, which outlives the control (it is usually its parent); without one
    // nothing is told and new windows are refused.
    BrowserOwner* owner = nullptr;
    // A bordered control draws a sunken rim and lets the page show scroll bars; without the
    // border the page fills the control and shows no scroll bars.
    void setBordered(bool on);
    bool bordered() const { return m_bordered; }

    // The browser, made on first use (this starts the engine); null until then.
    QWebEngineView* browser() const { return m_view; }
    QWebEnginePage* page();
    // Runs a script in the page's main frame; `done` gets its result.
    void runScript(const std::string& script, std::function<void(const QVariant&)> done = {});
    // How many scripts runScript has been given: a page that runs no script of its own changes
    // only through them, so a holder that noted the count knows whether its page is as it left it.
    uint64_t scriptsRun() const { return m_scriptsRun; }

    // Called after each load with its success, after the error-swallowing script is queued.
    std::function<void(bool ok)> onDocumentComplete;

    // When set, decides every navigation the page begins (in its main frame or a frame within)
    // and the first address of every new window the page asks for: true lets a navigation load
    // here. New windows then never reach the owner: each ends once its address was decided.
    std::function<bool(const std::string& url, bool mainFrame)> navigationFilter;

protected:
    void onPaint(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Page;
    friend class Page;
    class FilteredWindow;

    void ensureBrowser();
    void layoutBrowser();
    QWebEnginePage* newWindowPage();
    QWebEnginePage* filteredWindowPage();
    void navigationBegan(const std::string& address);

    int m_controlId = 0;
    uint64_t m_scriptsRun = 0;
    bool m_bordered = true;
    std::string m_address;
    std::string m_title;
    std::string m_statusText;
    QWebEngineView* m_view = nullptr;
    Page* m_page = nullptr;
};

} // namespace vp
